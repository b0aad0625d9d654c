#pragma once
// Reads WordprocessingML content (paragraphs, tables, runs, fields, drawings) of one part into a
// story of the document. Internal to the document reader.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "outside/office/package/Package.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// One part being read: its relationships, and the pictures it brings into the document.
class PartContext {
public:
    PartContext(const Package& package, std::string part, WordDocument& doc)
        : package(package), part(std::move(part)), doc(doc) {}
    const Relationship* relationship(std::string_view id) const {
        return package.relationship(part, id);
    }
    // The document's image index for a picture relationship; -1 when the part is missing.
    int32_t image(std::string_view relationshipId);

    const Package& package;
    const std::string part;
    WordDocument& doc;
};

// What the stories of one document share while they are read.
struct ReaderShared {
    std::map<std::string, uint32_t> commentIndex;  // comment id -> index into doc.comments
    std::map<std::string, uint32_t> footnoteStory; // note id -> story index
    std::map<std::string, uint32_t> endnoteStory;
    std::map<std::string, uint32_t> headerStories; // part name -> story index
};

class StoryReader {
public:
    StoryReader(PartContext& context, ReaderShared& shared, uint32_t story);

    // Block content: paragraphs, tables, content controls.
    void readBlocks(const xml::Element& container);
    // Closes what is still open and makes sure the story ends with a paragraph mark.
    void finish();

    // Called with a section's properties and the position of its last paragraph mark.
    std::function<void(const xml::Element& sectPr, uint32_t end)> onSection;

private:
    struct RevisionMark {
        int32_t type;
        std::u16string author;
        double date;
    };
    struct OpenField {
        std::u16string instruction;
        bool inResult = false;
        uint32_t resultStart = 0;
        std::optional<xml::Element> formData;
        uint32_t format = 0;
    };

    Story& story() { return doc_.stories[storyIndex_]; }
    uint32_t pos() { return story().size(); }

    void readBlocksIn(const xml::Element& container, int tableDepth);
    void readParagraph(const xml::Element& p, int tableDepth);
    void readTable(const xml::Element& tbl, int tableDepth);
    void readInline(const xml::Element& container, const CharFormat& runBase);
    void readRun(const xml::Element& r, const CharFormat& runBase);
    void readMath(const xml::Element& math, const CharFormat& runBase);
    void readDrawing(const xml::Element& drawing, uint32_t format);
    void readPicture(const xml::Element& pict, uint32_t format); // VML
    uint32_t readTextBox(const xml::Element& txbxContent);

    void appendText(std::u16string_view text, uint32_t format);
    void appendObject(InlineObject object, uint32_t format);
    void markRevision(uint32_t start, uint32_t end);
    void addRevision(TextRange range, int32_t type, const std::u16string& author, double date,
                     std::u16string description = {});
    bool inFieldCode() const;
    void beginField(std::optional<xml::Element> formData, uint32_t format);
    void fieldCode(std::u16string_view text);
    void separateField();
    void endField();
    void finishField(const OpenField& field, uint32_t resultEnd);

    void bookmarkStart(const xml::Element& e);
    void bookmarkEnd(const xml::Element& e);
    void commentStart(const xml::Element& e);
    void commentEnd(const xml::Element& e);
    void commentReference(const xml::Element& e);
    void noteReference(const xml::Element& e, bool endnote, uint32_t format);

    static RevisionMark revisionOf(const xml::Element& e, int32_t type);

    PartContext& context_;
    ReaderShared& shared_;
    WordDocument& doc_;
    uint32_t storyIndex_;
    std::vector<RevisionMark> revisions_;
    std::vector<OpenField> fields_;
    std::map<std::string, std::pair<std::u16string, uint32_t>> openBookmarks_;
    std::map<std::string, uint32_t> openComments_;
    std::map<std::string, TextRange> closedComments_;
    std::u16string tableStyle_;
};

// An ISO 8601 date of the markup ("2021-03-04T10:20:30Z") as an OLE date in local time; NaN
// when unreadable.
double readMarkupDate(std::string_view text);

} // namespace corvane::office::word
