/*
 * Maintains the XML document of one meta-job and the typed views over it. The constructor lays
 * down Job with Meta as its first child, and CopyProfile or SetPdfPath add PDF after it. Section
 * accessors find or create a child of Meta on first use and cache a view over it, so sections
 * appear in the order of first access. Collections wrap the item elements already present and
 * append new ones at the end, and std::list keeps the references they hand out valid. Submit
 * serialises Job and sends it with its GUID attribute.
 */
#include "CORVANE/converters/MetaJobBuilder.h"

#include "CORVANE/converters/MetaValueForms.h"
#include "CORVANE/converters/ServiceClient.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlWriter.h"

namespace corvane::converters {

namespace {

// The new element belongs to the parent and is placed after its existing children.
XmlNode& AddElement(XmlNode& parent, std::string_view name) {
    return *parent.AddChild(std::make_unique<XmlNode>(std::string(name)));
}

} // namespace

// --- item views of the collections -----------------------------------------------------------

template <> LinkView ItemCollection<LinkView>::MakeView(XmlNode& element) {
    // FindOrAddChild lets views over elements that were already present gain any missing child; a
    // new Link gets Destination before Location.
    return LinkView(element, *element.FindOrAddChild("Destination"),
                    *element.FindOrAddChild("Location"));
}

template <> BookmarkView ItemCollection<BookmarkView>::MakeView(XmlNode& element) {
    return BookmarkView(element, *element.FindOrAddChild("Destination"));
}

template <> NoteView ItemCollection<NoteView>::MakeView(XmlNode& element) {
    return NoteView(element, *element.FindOrAddChild("Location"));
}

template <class Item>
ItemCollection<Item>::ItemCollection(XmlNode& node, std::string_view itemName)
    : node_(&node), itemName_(itemName) {
    // Only children whose names match itemName_ under XmlNamesEqual become items; the other
    // children are left untouched.
    for (const auto& child : node.Children())
        if (XmlNamesEqual(child->GetName(), itemName_)) items_.push_back(MakeView(*child));
}

template <class Item> Item& ItemCollection<Item>::Add() {
    return items_.emplace_back(MakeView(AddElement(*node_, itemName_)));
}

template <class Item> void ItemCollection<Item>::SetColor(uint32_t colorref) {
    node_->SetAttribute("Color", FormatColor(colorref));
}

template class ItemCollection<LinkView>;
template class ItemCollection<BookmarkView>;
template class ItemCollection<NoteView>;

// --- form fields --------------------------------------------------------------------------------

namespace {

bool IsListKind(FormType type) {
    return type == FormType::ListBox || type == FormType::ComboBox;
}

FormFieldView MakeFieldView(XmlNode& element, FormType type) {
    XmlNode& location = *element.FindOrAddChild("Location");
    // Only list and combo boxes get an Items child; other kinds carry a null items pointer, which
    // makes SetCurrent, SetDefault and AddItem do nothing.
    XmlNode* items = IsListKind(type) ? element.FindOrAddChild("Items") : nullptr;
    return FormFieldView(element, location, items);
}

} // namespace

FormFieldCollection::FormFieldCollection(XmlNode& node) : node_(&node) {
    for (const auto& child : node.Children()) {
        if (!XmlNamesEqual(child->GetName(), "FormField")) continue;
        auto& view = items_.emplace_back(
            MakeFieldView(*child, static_cast<FormType>(child->GetAttributeInt("FormType", 0))));
        names_.insert(view.Name());
    }
}

std::u16string FormFieldCollection::GeneratedName() {
    std::u16string name;
    // The counter advances even for names that are passed over. Example: with Field_0 already
    // present and the counter at 0, Field_0 is skipped and Field_1 is returned, leaving the
    // counter at 2.
    do {
        name = platform::toUtf16("Field_" + FormatInteger(fieldCounter_++));
    } while (names_.contains(name));
    return name;
}

std::u16string FormFieldCollection::UniqueName(std::u16string_view name) {
    if (name.empty() || names_.contains(std::u16string(name))) return GeneratedName();
    return std::u16string(name);
}

FormFieldView& FormFieldCollection::Add(FormType type, std::u16string_view name) {
    XmlNode& element = AddElement(*node_, "FormField");
    element.SetAttribute("FormType", FormatInteger(static_cast<int>(type)));
    // The XML holds the escaped name while names_ gets the raw one; FormFieldView::Name unescapes
    // it, so both sides compare alike. names_ is a multiset because option buttons of one group
    // share a name.
    element.SetAttribute("Name", platform::toUtf8(EscapeText(name)));
    names_.insert(std::u16string(name));
    return items_.emplace_back(MakeFieldView(element, type));
}

FormFieldView& FormFieldCollection::AddButton(std::u16string_view name) {
    return Add(FormType::Button, UniqueName(name));
}

FormFieldView& FormFieldCollection::AddCheckBox(std::u16string_view name) {
    return Add(FormType::CheckBox, UniqueName(name));
}

FormFieldView& FormFieldCollection::AddTextField(std::u16string_view name) {
    return Add(FormType::TextField, UniqueName(name));
}

FormFieldView& FormFieldCollection::AddListBox(std::u16string_view name) {
    return Add(FormType::ListBox, UniqueName(name));
}

FormFieldView& FormFieldCollection::AddComboBox(std::u16string_view name) {
    FormFieldView& field = Add(FormType::ComboBox, UniqueName(name));
    field.SetEditable(0);
    return field;
}

FormFieldView& FormFieldCollection::AddOptionButton(int groupKey, std::u16string_view name) {
    std::u16string fieldName;
    // Example on an empty collection: keys 7, 7 and 9 give Field_0, Field_0 and Field_1 with
    // export values 0, 1 and 2; the given name is used only for key -1.
    if (groupKey == -1) {
        fieldName = UniqueName(name);
    } else if (auto known = groupNames_.find(groupKey); known != groupNames_.end()) {
        fieldName = known->second;
    } else {
        fieldName = GeneratedName();
        groupNames_.emplace(groupKey, fieldName);
    }
    FormFieldView& field = Add(FormType::OptionButton, fieldName);
    field.Node().SetAttribute("ExportValue", FormatInteger(exportCounter_++));
    return field;
}

void FormFieldCollection::RemoveFormField(FormFieldView& field) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (&*it != &field) continue;
        // The element pointer is taken before the erase, since the view that holds it is destroyed
        // by it.
        XmlNode* element = &it->Node();
        // Only one multiset entry is erased, so a name still shared by other buttons of a group
        // stays taken, and groupNames_ keeps the key, so later buttons of that key reuse the name.
        // A field not found in the collection leaves everything unchanged.
        if (auto name = names_.find(it->Name()); name != names_.end()) names_.erase(name);
        items_.erase(it);
        node_->RemoveChild(element);
        return;
    }
}

// --- the builder --------------------------------------------------------------------------------

MetaJobBuilder::MetaJobBuilder() {
    // Meta is added right after the root so that it stays first; meta_ points into the document
    // and lives exactly as long as it does.
    XmlNode* job = document_.SetRoot(std::make_unique<XmlNode>("Job"));
    meta_ = &AddElement(*job, "Meta");
}

void MetaJobBuilder::SetGuid(std::u16string_view marker) {
    Job().SetAttribute("GUID", platform::toUtf8(marker));
}

std::u16string MetaJobBuilder::Guid() const {
    return platform::toUtf16(Job().GetAttribute("GUID"));
}

void MetaJobBuilder::CopyProfile(const XmlNode& profile) {
    // Removing the old PDF first leaves a single such element, and its replacement is appended
    // after Meta. Because PDF is replaced as a whole, a Path set earlier by SetPdfPath is lost, so
    // CopyProfile has to come first.
    if (XmlNode* old = Job().FindChild("PDF")) Job().RemoveChild(old);
    const XmlNode* settings = profile.FindChild("PDF");
    XmlNode* pdf = settings ? Job().AddChild(CopyXmlTree(*settings))
                            : &AddElement(Job(), "PDF");
    if (XmlNode* info = pdf->FindChild("Info")) pdf->RemoveChild(info);
}

void MetaJobBuilder::SetPdfPath(std::u16string_view path) {
    Job().FindOrAddChild("PDF")->SetAttribute("Path", platform::toUtf8(path));
}

std::u16string MetaJobBuilder::PdfPath() const {
    const XmlNode* pdf = Job().FindChild("PDF");
    return pdf ? platform::toUtf16(pdf->GetAttribute("Path")) : std::u16string();
}

XmlNode& MetaJobBuilder::Section(std::string_view name) {
    return *meta_->FindOrAddChild(name);
}

DocumentPropertiesView& MetaJobBuilder::DocumentProperties() {
    // Each view is created once and then reused, so repeated calls return the same object over the
    // same element.
    if (!properties_) properties_.emplace(Section("DocumentProperties"));
    return *properties_;
}

SecurityView& MetaJobBuilder::Security() {
    if (!security_) security_.emplace(Section("Security"));
    return *security_;
}

PageSizeView& MetaJobBuilder::PageSize() {
    if (!pageSize_) pageSize_.emplace(Section("PageSize"));
    return *pageSize_;
}

LinkCollection& MetaJobBuilder::Links() {
    if (!links_) links_.emplace(Section("Links"), "Link");
    return *links_;
}

BookmarkCollection& MetaJobBuilder::Bookmarks() {
    if (!bookmarks_) bookmarks_.emplace(Section("Bookmarks"), "Bookmark");
    return *bookmarks_;
}

NoteCollection& MetaJobBuilder::Comments() {
    if (!comments_) comments_.emplace(Section("Comments"), "Comment");
    return *comments_;
}

NoteCollection& MetaJobBuilder::Revisions() {
    if (!revisions_) revisions_.emplace(Section("Revisions"), "Revision");
    return *revisions_;
}

NoteCollection& MetaJobBuilder::Footnotes() {
    if (!footnotes_) footnotes_.emplace(Section("Footnotes"), "Footnote");
    return *footnotes_;
}

FormFieldCollection& MetaJobBuilder::FormFields() {
    if (!formFields_) formFields_.emplace(Section("FormFields"));
    return *formFields_;
}

std::u16string MetaJobBuilder::ToText() const {
    return platform::toUtf16(xml::WriteDocument(Job()));
}

// The marker is read back from Job's GUID attribute, so SetGuid has to be called before Submit.
void MetaJobBuilder::Submit() const {
    SubmitMetaJob(Guid(), ToText());
}

} // namespace corvane::converters
