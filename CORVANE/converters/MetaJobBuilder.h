#pragma once
// The converter side's object over one meta-job: the document Job (its marker in GUID) with Meta
// first and the output settings PDF after it. It hands out one cached view per section (looked
// up by name under Meta, created when missing), adds items with their child elements in document
// order, names form fields uniquely, serialises the document and hands it to the conversion
// service. Each meta importer owns one.

#include "CORVANE/converters/MetaJobViews.h"
#include "shared/xml/XmlDocument.h"

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::converters {

// A container of items (Links, Bookmarks, Comments, Revisions, Footnotes) and its item views,
// filled from the child elements it already has when the view is made.
template <class Item> class ItemCollection {
public:
    ItemCollection(XmlNode& node, std::string_view itemName);
    // Appends a new item element with its children; the view stays valid while the builder lives.
    Item& Add();
    std::list<Item>& Items() { return items_; }
    // The container's colour (Comments, Footnotes: the colour of their notes).
    void SetColor(uint32_t colorref);
    XmlNode& Node() const { return *node_; }

private:
    Item MakeView(XmlNode& element);

    XmlNode* node_;
    std::string itemName_;
    std::list<Item> items_;
};

using LinkCollection = ItemCollection<LinkView>;
using BookmarkCollection = ItemCollection<BookmarkView>;
using NoteCollection = ItemCollection<NoteView>;

// FormFields: adds each kind of control and keeps every field's name unique.
//
// Naming: a field whose name is empty or already used by a field of the collection gets
// "Field_%d" from a counter c1 instead. Option buttons come with a numeric group key: the first
// button of a key gets a new "Field_%d" name that the later buttons of the key share, and every
// option button gets the export value "%d" from a second counter c2. Key -1 means no group: the
// button is named like an ordinary field. A generated name that a field already carries is
// passed over, so names stay unique whatever the document calls its fields.
class FormFieldCollection {
public:
    explicit FormFieldCollection(XmlNode& node);

    FormFieldView& AddButton(std::u16string_view name);
    FormFieldView& AddCheckBox(std::u16string_view name);
    FormFieldView& AddTextField(std::u16string_view name);
    FormFieldView& AddListBox(std::u16string_view name);
    // A combo box, Editable 0 until SetEditable says otherwise.
    FormFieldView& AddComboBox(std::u16string_view name);
    FormFieldView& AddOptionButton(int groupKey, std::u16string_view name);
    // Takes a field out again (its name becomes free; the counters keep their values).
    void RemoveFormField(FormFieldView& field);

    std::list<FormFieldView>& Items() { return items_; }
    XmlNode& Node() const { return *node_; }

private:
    FormFieldView& Add(FormType type, std::u16string_view name);
    std::u16string UniqueName(std::u16string_view name);
    std::u16string GeneratedName();

    XmlNode* node_;
    std::list<FormFieldView> items_;
    int fieldCounter_ = 0;  // c1
    int exportCounter_ = 0; // c2
    std::map<int, std::u16string> groupNames_;
    std::multiset<std::u16string> names_;
};

class MetaJobBuilder {
public:
    MetaJobBuilder();
    MetaJobBuilder(const MetaJobBuilder&) = delete;
    MetaJobBuilder& operator=(const MetaJobBuilder&) = delete;

    // Attribute GUID of Job: the job marker (JobMarker.h).
    void SetGuid(std::u16string_view marker);
    std::u16string Guid() const;

    // Replaces Job's PDF element by a copy of the profile's PDF element (name, attributes and
    // all descendants) without its child Info. `profile` is a profile element (with MSO and PDF).
    void CopyProfile(const XmlNode& profile);
    // Attribute Path of PDF (PDF created when missing).
    void SetPdfPath(std::u16string_view path);
    std::u16string PdfPath() const;

    DocumentPropertiesView& DocumentProperties();
    SecurityView& Security();
    PageSizeView& PageSize();
    LinkCollection& Links();
    BookmarkCollection& Bookmarks();
    NoteCollection& Comments();
    NoteCollection& Revisions();
    NoteCollection& Footnotes();
    FormFieldCollection& FormFields();

    // The document as text: the declaration, then the indented elements (UTF-16).
    std::u16string ToText() const;
    // Serialises the document and hands it with its marker to the conversion service's
    // CorvaneDocManager (ServiceClient.h). Throws "Can't get ICorvaneDocManager interface" (with
    // the cause nested) when the service cannot be reached, a ComError when it refuses the job.
    void Submit() const;

    XmlDocument& Document() { return document_; }
    XmlNode& Job() const { return *document_.GetRoot(); }
    XmlNode& Meta() const { return *meta_; }

private:
    XmlNode& Section(std::string_view name);

    XmlDocument document_;
    XmlNode* meta_ = nullptr;
    std::optional<DocumentPropertiesView> properties_;
    std::optional<SecurityView> security_;
    std::optional<PageSizeView> pageSize_;
    std::optional<LinkCollection> links_;
    std::optional<BookmarkCollection> bookmarks_;
    std::optional<NoteCollection> comments_, revisions_, footnotes_;
    std::optional<FormFieldCollection> formFields_;
};

} // namespace corvane::converters
