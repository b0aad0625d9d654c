#pragma once
// Typed views over the elements of a meta-job under construction. A view writes its element's
// attributes in the value forms of the meta-job (MetaValueForms.h); it does not own the element,
// which belongs to the builder's document. Views of one kind of item are kept by their
// collection (MetaJobBuilder.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {
class XmlNode;
}

namespace corvane::converters {

// A rectangle on a printed page (points from the page's top-left corner, y downwards) and the
// 1-based number of the output page: the elements Location and Destination.
class PositionView {
public:
    explicit PositionView(XmlNode& node) : node_(&node) {}
    void SetPageNumber(int page);
    void SetLeft(double points);
    void SetTop(double points);
    void SetRight(double points);
    void SetBottom(double points);
    void SetRect(double left, double top, double right, double bottom);
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
};

class DocumentPropertiesView {
public:
    explicit DocumentPropertiesView(XmlNode& node) : node_(&node) {}
    // Plain texts, stored as given.
    void SetTitle(std::u16string_view text);
    void SetAuthor(std::u16string_view text);
    void SetSubject(std::u16string_view text);
    void SetKeywords(std::u16string_view text);
    void SetCreator(std::u16string_view text);
    void SetProducer(std::u16string_view text);
    std::u16string Title() const;
    std::u16string Author() const;
    std::u16string Subject() const;
    std::u16string Keywords() const;
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
};

class SecurityView {
public:
    explicit SecurityView(XmlNode& node) : node_(&node) {}
    // Stored enciphered (the 514-byte block in hex).
    void SetOpenPassword(const std::u16string& password);
    void SetWritePassword(const std::u16string& password);
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
};

class PageSizeView {
public:
    explicit PageSizeView(XmlNode& node) : node_(&node) {}
    void SetWidth(double points);
    void SetHeight(double points);
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
};

class LinkView {
public:
    LinkView(XmlNode& link, XmlNode& destination, XmlNode& location)
        : node_(&link), destination_(destination), location_(location) {}
    void SetToURL(bool toUrl);
    void SetURL(std::u16string_view url); // plain text
    PositionView& Destination() { return destination_; }
    PositionView& Location() { return location_; }
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
    PositionView destination_;
    PositionView location_;
};

class BookmarkView {
public:
    BookmarkView(XmlNode& bookmark, XmlNode& destination)
        : node_(&bookmark), destination_(destination) {}
    void SetToURL(bool toUrl);
    void SetTitle(std::u16string_view title); // plain text
    void SetOrder(int level);                 // 1 the top level; 0 unknown
    PositionView& Destination() { return destination_; }
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
    PositionView destination_;
};

// A comment, a revision or a footnote.
class NoteView {
public:
    NoteView(XmlNode& note, XmlNode& location) : node_(&note), location_(location) {}
    void SetAuthor(std::u16string_view author); // escaped
    void SetTitle(std::u16string_view text);    // escaped
    void SetDate(double oleDate);
    void SetColor(uint32_t colorref);
    PositionView& Location() { return location_; }
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
    PositionView location_;
};

// Kinds of form field (attribute FormType).
enum class FormType { Button = 0, CheckBox = 1, OptionButton = 2, TextField = 3, ListBox = 4,
                      ComboBox = 5 };

class FormFieldView {
public:
    // `items` is the Items child of list kinds, none for the others.
    FormFieldView(XmlNode& field, XmlNode& location, XmlNode* items)
        : node_(&field), location_(location), items_(items) {}
    FormType Type() const;
    // The name the field got (after the uniqueness rule), as given, unescaped.
    std::u16string Name() const;
    // Escaped; placeholder spaces become spaces first (MetaValueForms.h BlankPlaceholders).
    void SetCaption(std::u16string_view caption);
    void SetHelp(std::u16string_view help); // escaped
    void SetValue(int value);               // check boxes and option buttons
    void SetValue(std::u16string_view typed); // the typed text of an editable combo box, escaped
    void SetEditable(int editable);
    // The list kinds' Items: 0-based selected and default entries, and one entry per call.
    void SetCurrent(int index);
    void SetDefault(int index);
    void AddItem(std::u16string_view caption);
    PositionView& Location() { return location_; }
    XmlNode& Node() const { return *node_; }

private:
    XmlNode* node_;
    PositionView location_;
    XmlNode* items_;
};

} // namespace corvane::converters
