/*
 * Implements the setters and getters of the views over meta-job elements. Each writes or reads one
 * attribute of the element the view was given, formatting numbers, flags, colours, dates and
 * passwords through the MetaValueForms helpers. Text is converted between UTF-16 and the UTF-8 of
 * the XML. Note, form-field and item texts are escaped before storage, and FormFieldView::Name
 * reverses that escaping.
 */
#include "CORVANE/converters/MetaJobViews.h"

#include "CORVANE/converters/MetaValueForms.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlNode.h"

namespace corvane::converters {

namespace {

// Attributes are stored as UTF-8; these two helpers convert at that boundary.
void SetText(XmlNode& node, std::string_view name, std::u16string_view text) {
    node.SetAttribute(name, platform::toUtf8(text));
}

std::u16string Text(const XmlNode& node, std::string_view name) {
    return platform::toUtf16(node.GetAttribute(name));
}

} // namespace

void PositionView::SetPageNumber(int page) {
    // Page numbers go through FormatInteger and coordinates through FormatCoordinate; the points
    // are stored as given, without conversion.
    node_->SetAttribute("PageNumber", FormatInteger(page));
}
void PositionView::SetLeft(double points) {
    node_->SetAttribute("Left", FormatCoordinate(points));
}
void PositionView::SetTop(double points) {
    node_->SetAttribute("Top", FormatCoordinate(points));
}
void PositionView::SetRight(double points) {
    node_->SetAttribute("Right", FormatCoordinate(points));
}
void PositionView::SetBottom(double points) {
    node_->SetAttribute("Bottom", FormatCoordinate(points));
}
void PositionView::SetRect(double left, double top, double right, double bottom) {
    SetLeft(left);
    SetTop(top);
    SetRight(right);
    SetBottom(bottom);
}

// Document properties are stored unescaped, unlike note and form-field texts.
void DocumentPropertiesView::SetTitle(std::u16string_view text) {
    SetText(*node_, "Title", text);
}
void DocumentPropertiesView::SetAuthor(std::u16string_view text) {
    SetText(*node_, "Author", text);
}
void DocumentPropertiesView::SetSubject(std::u16string_view text) {
    SetText(*node_, "Subject", text);
}
void DocumentPropertiesView::SetKeywords(std::u16string_view text) {
    SetText(*node_, "Keywords", text);
}
void DocumentPropertiesView::SetCreator(std::u16string_view text) {
    SetText(*node_, "Creator", text);
}
void DocumentPropertiesView::SetProducer(std::u16string_view text) {
    SetText(*node_, "Producer", text);
}
std::u16string DocumentPropertiesView::Title() const {
    return Text(*node_, "Title");
}
std::u16string DocumentPropertiesView::Author() const {
    return Text(*node_, "Author");
}
std::u16string DocumentPropertiesView::Subject() const {
    return Text(*node_, "Subject");
}
std::u16string DocumentPropertiesView::Keywords() const {
    return Text(*node_, "Keywords");
}

// Passwords pass through FormatPassword, so the attribute holds its result rather than the typed
// text as such.
void SecurityView::SetOpenPassword(const std::u16string& password) {
    node_->SetAttribute("OpenPassword", FormatPassword(password));
}
void SecurityView::SetWritePassword(const std::u16string& password) {
    node_->SetAttribute("WritePassword", FormatPassword(password));
}

void PageSizeView::SetWidth(double points) {
    node_->SetAttribute("Width", FormatSize(points));
}
void PageSizeView::SetHeight(double points) {
    node_->SetAttribute("Height", FormatSize(points));
}

void LinkView::SetToURL(bool toUrl) {
    node_->SetAttribute("ToURL", FormatFlag(toUrl));
}
void LinkView::SetURL(std::u16string_view url) {
    SetText(*node_, "URL", url);
}

void BookmarkView::SetToURL(bool toUrl) {
    node_->SetAttribute("ToURL", FormatFlag(toUrl));
}
void BookmarkView::SetTitle(std::u16string_view title) {
    SetText(*node_, "Title", title);
}
void BookmarkView::SetOrder(int level) {
    node_->SetAttribute("Order", FormatInteger(level));
}

void NoteView::SetAuthor(std::u16string_view author) {
    SetText(*node_, "Author", EscapeText(author));
}
void NoteView::SetTitle(std::u16string_view text) {
    SetText(*node_, "Title", EscapeText(text));
}
void NoteView::SetDate(double oleDate) {
    node_->SetAttribute("Date", FormatDate(oleDate));
}
void NoteView::SetColor(uint32_t colorref) {
    node_->SetAttribute("Color", FormatColor(colorref));
}

FormType FormFieldView::Type() const {
    return static_cast<FormType>(node_->GetAttributeInt("FormType", 0));
}
std::u16string FormFieldView::Name() const {
    // Stored escaped; the view hands back the name as it was given.
    std::u16string stored = Text(*node_, "Name"), name;
    // A backslash takes the next character literally, except that backslash-r becomes a carriage
    // return, and a lone backslash at the end is kept. Example: a stored A, backslash, backslash,
    // B, backslash, r reads back as A, backslash, B and a carriage return.
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'\\' && i + 1 < stored.size()) {
            const char16_t next = stored[++i];
            name.push_back(next == u'r' ? u'\r' : next);
        } else {
            name.push_back(stored[i]);
        }
    }
    return name;
}
void FormFieldView::SetCaption(std::u16string_view caption) {
    // Placeholders are blanked before escaping, so the sequences EscapeText adds are never seen by
    // BlankPlaceholders.
    SetText(*node_, "Caption", EscapeText(BlankPlaceholders(caption)));
}
void FormFieldView::SetHelp(std::u16string_view help) {
    SetText(*node_, "Help", EscapeText(help));
}
// The int overload stores a number and the text overload an escaped string, both under Value.
void FormFieldView::SetValue(int value) {
    node_->SetAttribute("Value", FormatInteger(value));
}
void FormFieldView::SetValue(std::u16string_view typed) {
    SetText(*node_, "Value", EscapeText(typed));
}
void FormFieldView::SetEditable(int editable) {
    node_->SetAttribute("Editable", FormatInteger(editable));
}
void FormFieldView::SetCurrent(int index) {
    // Without an Items child, as on fields other than list and combo boxes, these calls do
    // nothing.
    if (items_) items_->SetAttribute("Current", FormatInteger(index));
}
void FormFieldView::SetDefault(int index) {
    if (items_) items_->SetAttribute("Default", FormatInteger(index));
}
void FormFieldView::AddItem(std::u16string_view caption) {
    // Each call appends one Item child at the end, so the items keep the order of the calls;
    // fields without Items ignore the call.
    if (!items_) return;
    // Escaped like every other text the builder reads back as escaped.
    XmlNode* item = items_->AddChild(std::make_unique<XmlNode>("Item"));
    SetText(*item, "Caption", EscapeText(caption));
}

} // namespace corvane::converters
