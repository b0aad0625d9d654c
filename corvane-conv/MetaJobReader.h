#pragma once
// Reads one meta-job: the document the Office converter wrote alongside a print job, with
// everything printing loses. The views are read on first use; each list holds one record per
// child element of its list element, in document order. An element a view looks for and does not
// find is created empty, so every value then reads as its default.

#include "corvane-conv/ProfileView.h"
#include "shared/xml/XmlDocument.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::conv {

// An area on a printed page: points from the page's top-left corner, y downwards; the page
// counted from 1.
struct MetaPosition {
    int pageNumber = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct MetaLink {
    int toURL = 0;
    std::u16string url;
    MetaPosition destination;
    MetaPosition location;
};

struct MetaBookmark {
    std::u16string title;
    int order = 0; // outline level, 1 at the top; 0 when unknown
    int toURL = 0;
    MetaPosition destination;
};

// A comment, a revision or a footnote.
struct MetaNote {
    std::u16string author;
    std::u16string title;
    double date = 0;
    uint32_t color = 0;
    MetaPosition location;
};

struct MetaNoteList {
    uint32_t color = 0; // the list element's colour
    std::vector<MetaNote> items;
};

struct MetaFormField {
    int formType = -1;
    std::u16string name, help, caption, exportValue;
    int value = 0;            // check boxes and radio buttons
    std::u16string valueText; // the typed text of an editable combo box
    int editable = 0;
    int defaultItem = -1, currentItem = -1;
    std::vector<std::u16string> items;
    MetaPosition location;
};

struct MetaDocumentProperties {
    std::u16string title, author, subject, keywords, creator, producer;
};

// The enciphered password blocks, as stored.
struct MetaSecurity {
    std::vector<uint8_t> openPassword;
    std::vector<uint8_t> writePassword;
};

class CMetaJobReader {
public:
    // Throws XmlLogicError "Wrong document structure\n.Error code 0x0000000B" when the text is no
    // document with the root "Job" and a child "Meta".
    explicit CMetaJobReader(const char16_t* metaJob);
    explicit CMetaJobReader(std::u16string_view metaJob);
    CMetaJobReader(const CMetaJobReader&) = delete;
    CMetaJobReader& operator=(const CMetaJobReader&) = delete;

    // Attribute Path of the root's child PDF; empty when there is no such element.
    std::u16string GetOutputPath() const;
    double GetPageWidth();
    double GetPageHeight();

    const MetaDocumentProperties& GetDocumentProperties();
    const MetaSecurity& GetSecurity();
    const std::vector<MetaLink>& GetLinks();
    const std::vector<MetaBookmark>& GetBookmarks();
    const MetaNoteList& GetComments();
    const MetaNoteList& GetRevisions();
    const MetaNoteList& GetFootnotes();
    const std::vector<MetaFormField>& GetFormFields();
    // The conversion profile carried in the meta-job (element PDF below the root).
    CProfileView& GetProfile();

    const XmlDocument& Document() const { return document_; }

private:
    XmlNode& Element(std::string_view name);
    const MetaNoteList& Notes(std::optional<MetaNoteList>& view, std::string_view name);

    XmlDocument document_;
    XmlNode* root_ = nullptr;
    XmlNode* meta_ = nullptr;

    std::optional<MetaDocumentProperties> properties_;
    std::optional<MetaSecurity> security_;
    std::optional<std::pair<double, double>> pageSize_;
    std::optional<std::vector<MetaLink>> links_;
    std::optional<std::vector<MetaBookmark>> bookmarks_;
    std::optional<MetaNoteList> comments_, revisions_, footnotes_;
    std::optional<std::vector<MetaFormField>> formFields_;
    std::unique_ptr<CProfileView> profile_;
};

} // namespace corvane::conv
