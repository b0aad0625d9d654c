/*
 * Parses a meta-job text into an XML document once, then builds typed views of its parts on
 * demand. The constructor checks for the Job root and its Meta child. Each getter fills its
 * std::optional cache from the matching child of Meta on its first call and returns that same
 * object afterwards, so the references it returns stay valid while the reader lives. Lookups use
 * FindOrAddChild, so reading a missing element adds it empty to the document, and all its values
 * come back as defaults.
 */
#include "corvane-conv/MetaJobReader.h"

#include "corvane-conv/MetaValues.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlNode.h"

namespace corvane::conv {

namespace {

constexpr const char* kWrongStructure = "Wrong document structure\n.Error code 0x0000000B";

// Takes a non-const node because a missing position element is added here. Its values then read as
// 0, and page number 0 matches no page in the converter's PageAt.
MetaPosition readPosition(XmlNode& owner, std::string_view name) {
    XmlNode& node = *owner.FindOrAddChild(name);
    MetaPosition p;
    p.pageNumber = ReadInt(node, "PageNumber");
    p.left = ReadReal(node, "Left");
    p.right = ReadReal(node, "Right");
    p.top = ReadReal(node, "Top");
    p.bottom = ReadReal(node, "Bottom");
    return p;
}

MetaNote readNote(XmlNode& node) {
    MetaNote n;
    n.author = ReadEscaped(node, "Author");
    n.title = ReadEscaped(node, "Title");
    n.date = ReadReal(node, "Date");
    n.color = ReadColor(node, "Color");
    n.location = readPosition(node, "Location");
    return n;
}

MetaFormField readFormField(XmlNode& node, int formType) {
    MetaFormField f;
    f.formType = formType;
    f.name = ReadEscaped(node, "Name");
    f.help = ReadEscaped(node, "Help");
    f.caption = ReadEscaped(node, "Caption");
    // The number and the text both come from the one attribute Value, so either use finds it.
    f.value = ReadInt(node, "Value");
    f.valueText = ReadEscaped(node, "Value");
    f.exportValue = ReadEscaped(node, "ExportValue");
    f.editable = ReadInt(node, "Editable");
    XmlNode& items = *node.FindOrAddChild("Items");
    // Both fall back to -1 when absent, so a missing Items element gives no default item and no
    // current item.
    f.defaultItem = ReadInt(items, "Default", -1);
    f.currentItem = ReadInt(items, "Current", -1);
    // Each child of Items adds one caption in document order, whatever its element name.
    for (const auto& item : items.Children())
        f.items.push_back(ReadEscaped(*item, "Caption"));
    f.location = readPosition(node, "Location");
    return f;
}

} // namespace

// A null pointer is passed on as empty text rather than dereferenced.
CMetaJobReader::CMetaJobReader(const char16_t* metaJob)
    : CMetaJobReader(metaJob ? std::u16string_view(metaJob) : std::u16string_view()) {}

CMetaJobReader::CMetaJobReader(std::u16string_view metaJob) {
    const std::string text = platform::toUtf8(metaJob);
    document_.LoadFromMemory(text.data(), text.size());
    root_ = document_.GetRoot();
    // root_ and meta_ point into document_. A throw here leaves no reader behind.
    if (!root_ || root_->GetName() != "Job") throw XmlLogicError(kWrongStructure);
    meta_ = root_->FindChild("Meta");
    if (!meta_ || meta_->GetName() != "Meta") throw XmlLogicError(kWrongStructure);
}

// Adds the element below Meta when it is absent, so Document() afterwards also shows the empty
// elements that getters looked for.
XmlNode& CMetaJobReader::Element(std::string_view name) {
    return *meta_->FindOrAddChild(name);
}

// This method is const, so it uses FindChild and never adds a PDF element; GetProfile does add
// one.
std::u16string CMetaJobReader::GetOutputPath() const {
    const XmlNode* pdf = root_->FindChild("PDF");
    return pdf ? ReadPlain(*pdf, "Path") : std::u16string();
}

// Width and height are cached together on the first call to either. A missing PageSize gives 0 for
// both, which addPages treats as keeping each page's own size.
double CMetaJobReader::GetPageWidth() {
    if (!pageSize_) {
        XmlNode& size = Element("PageSize");
        pageSize_.emplace(ReadReal(size, "Width"), ReadReal(size, "Height"));
    }
    return pageSize_->first;
}

double CMetaJobReader::GetPageHeight() {
    // This call only ensures pageSize_ holds a value before it is dereferenced.
    GetPageWidth();
    return pageSize_->second;
}

const MetaDocumentProperties& CMetaJobReader::GetDocumentProperties() {
    if (!properties_) {
        XmlNode& node = Element("DocumentProperties");
        auto& p = properties_.emplace();
        p.title = ReadPlain(node, "Title");
        p.author = ReadPlain(node, "Author");
        p.subject = ReadPlain(node, "Subject");
        p.keywords = ReadPlain(node, "Keywords");
        p.creator = ReadPlain(node, "Creator");
        p.producer = ReadPlain(node, "Producer");
    }
    return *properties_;
}

const MetaSecurity& CMetaJobReader::GetSecurity() {
    if (!security_) {
        XmlNode& node = Element("Security");
        auto& s = security_.emplace();
        s.openPassword = ReadBinary(node, "OpenPassword");
        s.writePassword = ReadBinary(node, "WritePassword");
    }
    return *security_;
}

// Adds one link per child of Links, whatever its element name. A child lacking Destination or
// Location gets a zero position for it.
const std::vector<MetaLink>& CMetaJobReader::GetLinks() {
    if (!links_) {
        auto& list = links_.emplace();
        for (const auto& child : Element("Links").Children()) {
            MetaLink& link = list.emplace_back();
            link.toURL = ReadInt(*child, "ToURL");
            link.url = ReadPlain(*child, "URL");
            link.destination = readPosition(*child, "Destination");
            link.location = readPosition(*child, "Location");
        }
    }
    return *links_;
}

const std::vector<MetaBookmark>& CMetaJobReader::GetBookmarks() {
    if (!bookmarks_) {
        auto& list = bookmarks_.emplace();
        for (const auto& child : Element("Bookmarks").Children()) {
            MetaBookmark& bookmark = list.emplace_back();
            bookmark.title = ReadPlain(*child, "Title");
            bookmark.order = ReadInt(*child, "Order");
            bookmark.toURL = ReadInt(*child, "ToURL");
            bookmark.destination = readPosition(*child, "Destination");
        }
    }
    return *bookmarks_;
}

// The three note lists share this helper, and each caller passes its own cache so each list is
// read once. The list element's Color goes to the list, and each child's Color goes to its note.
const MetaNoteList& CMetaJobReader::Notes(std::optional<MetaNoteList>& view,
                                          std::string_view name) {
    if (!view) {
        XmlNode& element = Element(name);
        auto& list = view.emplace();
        list.color = ReadColor(element, "Color");
        for (const auto& child : element.Children())
            list.items.push_back(readNote(*child));
    }
    return *view;
}

const MetaNoteList& CMetaJobReader::GetComments() {
    return Notes(comments_, "Comments");
}
const MetaNoteList& CMetaJobReader::GetRevisions() {
    return Notes(revisions_, "Revisions");
}
const MetaNoteList& CMetaJobReader::GetFootnotes() {
    return Notes(footnotes_, "Footnotes");
}

// Children whose FormType is missing (read as -1) or outside 0 to 5 are skipped, and the rest keep
// document order. For example, types 2, 7 and 0 give two fields, of types 2 and 0.
const std::vector<MetaFormField>& CMetaJobReader::GetFormFields() {
    if (!formFields_) {
        auto& list = formFields_.emplace();
        for (const auto& child : Element("FormFields").Children()) {
            const int formType = ReadInt(*child, "FormType", -1);
            if (formType >= 0 && formType <= 5) list.push_back(readFormField(*child, formType));
        }
    }
    return *formFields_;
}

CProfileView& CMetaJobReader::GetProfile() {
    // Adds a PDF element below the root when it is absent. The view is held on the heap, so every
    // call returns the same object.
    if (!profile_) profile_ = std::make_unique<CProfileView>(*root_->FindOrAddChild("PDF"));
    return *profile_;
}

} // namespace corvane::conv
