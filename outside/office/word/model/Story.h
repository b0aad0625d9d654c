#pragma once
// One story of a document (the main text, a header, a footnote, a comment's text, a text box):
// its characters as Word counts them, one character position each, with everything anchored to
// positions in it. Word's special characters keep their codes: paragraph marks 13, the end of a
// table cell or row 7, line breaks 11, page breaks 12, tabs 9, objects 1, note references 2.
// Field codes are not in the text; a field's result is, and the field is kept as a range over it.
//
// Edits (insert, erase, format) keep every anchored range in step: positions after an insertion
// move on, positions inside an erased span fall to its start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office::word {

inline constexpr char16_t kParagraphMark = 13;
inline constexpr char16_t kCellMark = 7;
inline constexpr char16_t kLineBreak = 11;
inline constexpr char16_t kPageBreak = 12;
inline constexpr char16_t kColumnBreak = 14;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kObjectMark = 1;
inline constexpr char16_t kNoteMark = 2;
inline constexpr char16_t kNonBreakingHyphen = 30;
inline constexpr char16_t kSoftHyphen = 31;

// WdStoryType.
enum class StoryType : int32_t {
    Main = 1,
    Footnotes = 2,
    Endnotes = 3,
    Comments = 4,
    TextFrame = 5,
    EvenPagesHeader = 6,
    PrimaryHeader = 7,
    EvenPagesFooter = 8,
    PrimaryFooter = 9,
    FirstPageHeader = 10,
    FirstPageFooter = 11,
};

struct TextRange {
    uint32_t start = 0;
    uint32_t end = 0;
    bool contains(const TextRange& other) const {
        return other.start >= start && other.end <= end;
    }
};

enum class MarkKind : uint8_t { Paragraph, CellEnd, RowEnd };

struct Paragraph {
    uint32_t end = 0; // position of its mark (the paragraph is [previous end + 1, end])
    uint32_t format = 0;
    MarkKind kind = MarkKind::Paragraph;
};

struct TableCell {
    TextRange range; // from its first character to its end-of-cell mark, inclusive
    int gridSpan = 1;
    enum class Merge : uint8_t { None, Restart, Continue } verticalMerge = Merge::None;
    double width = 0; // points, 0: from the grid
    uint32_t shading = 0xFF000000;
    enum class VAlign : uint8_t { Top, Center, Bottom } verticalAlign = VAlign::Top;
};

struct TableRow {
    TextRange range; // through its end-of-row mark
    std::vector<TableCell> cells;
    double height = 0;
    bool exactHeight = false;
    bool header = false;
    bool cantSplit = false;
    int gridBefore = 0;
};

struct Table {
    TextRange range;
    std::vector<double> grid; // column widths, points
    std::vector<TableRow> rows;
    double indent = 0;
    enum class Align : uint8_t { Left, Center, Right } align = Align::Left;
    double cellMarginLeft = 5.4, cellMarginRight = 5.4, cellMarginTop = 0, cellMarginBottom = 0;
    // Borders: outer edges and inner lines, 0 width when absent.
    double borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0;
    double borderInsideH = 0, borderInsideV = 0;
    uint32_t borderColor = 0;
};

struct Hyperlink {
    TextRange range;
    std::u16string address;    // external target
    std::u16string subAddress; // bookmark (location in the document)
    std::u16string screenTip;
    int32_t type = 0; // 0 text range, 2 inline picture
};

struct Bookmark {
    std::u16string name;
    TextRange range;
};

struct CommentAnchor {
    TextRange scope;
    uint32_t comment = 0; // index into the document's comments
};

// WdRevisionType values used here.
inline constexpr int32_t kRevisionInsert = 1;
inline constexpr int32_t kRevisionDelete = 2;
inline constexpr int32_t kRevisionProperty = 3;
inline constexpr int32_t kRevisionParagraphProperty = 10;
inline constexpr int32_t kRevisionMovedFrom = 14;
inline constexpr int32_t kRevisionMovedTo = 15;

struct Revision {
    TextRange range;
    int32_t type = kRevisionInsert;
    std::u16string author;
    double date = 0; // OLE automation date, local time; NaN when the file has none
    std::u16string formatDescription;
};

struct NoteReference {
    uint32_t position = 0; // the reference mark (kNoteMark)
    bool endnote = false;
    uint32_t note = 0; // index into the document's footnotes or endnotes
};

// WdFieldType values of the legacy form fields.
inline constexpr int32_t kFieldFormTextInput = 70;
inline constexpr int32_t kFieldFormCheckBox = 71;
inline constexpr int32_t kFieldFormDropDown = 83;

struct FormField {
    TextRange range;
    int32_t type = kFieldFormTextInput;
    std::u16string name;
    std::u16string helpText;
    std::u16string statusText;
    bool enabled = true;
    // Text input.
    std::u16string defaultText;
    int32_t maxLength = 0;
    // Check box.
    bool checked = false;
    bool checkedByDefault = false;
    double checkBoxSize = 0; // points; 0: the text's size
    // Drop-down.
    std::vector<std::u16string> entries;
    int32_t selected = 0;     // 0-based
    int32_t defaultIndex = 0; // 0-based
};

struct TableOfContents {
    TextRange range;
    std::u16string instruction;
    int32_t upperLevel = 1;
    int32_t lowerLevel = 9;
    bool pageNumbers = true;
    bool hyperlinks = false;
};

// Fields whose text depends on where it is printed.
struct PageField {
    TextRange range;
    enum class Kind : uint8_t { Page, NumPages, SectionPages } kind = Kind::Page;
    std::u16string format; // \* switches, "roman", "ROMAN", ...
};

enum class ObjectKind : uint8_t { Picture, CheckBox, Frame };

struct InlineObject {
    uint32_t position = 0; // its kObjectMark
    ObjectKind kind = ObjectKind::Picture;
    int32_t image = -1; // index into the document's images
    double width = 0, height = 0;
};

// A shape (picture, text box) floating over the text, anchored at a position.
struct ShapeAnchor {
    uint32_t position = 0;
    uint32_t shape = 0; // index into the document's shapes
};

class Story {
public:
    Story() = default;
    explicit Story(StoryType type) : type(type) {}

    StoryType type = StoryType::Main;
    std::u16string text;
    std::vector<uint32_t> formats; // character format of each position
    std::vector<Paragraph> paragraphs;

    std::vector<Table> tables;
    std::vector<Hyperlink> hyperlinks;
    std::vector<Bookmark> bookmarks;
    std::vector<CommentAnchor> comments;
    std::vector<Revision> revisions;
    std::vector<NoteReference> notes;
    std::vector<FormField> formFields;
    std::vector<TableOfContents> tablesOfContents;
    std::vector<PageField> pageFields;
    std::vector<InlineObject> objects;
    std::vector<ShapeAnchor> shapes;

    uint32_t size() const { return static_cast<uint32_t>(text.size()); }

    // Appending while reading.
    void append(char16_t c, uint32_t format) {
        text.push_back(c);
        formats.push_back(format);
    }
    void append(std::u16string_view s, uint32_t format) {
        text.append(s);
        formats.insert(formats.end(), s.size(), format);
    }
    void endParagraph(uint32_t paraFormat, uint32_t charFormat, MarkKind kind = MarkKind::Paragraph);

    // The paragraph holding position `pos` (the last one for positions past the end).
    size_t paragraphAt(uint32_t pos) const;
    uint32_t paragraphStart(size_t index) const {
        return index == 0 ? 0 : paragraphs[index - 1].end + 1;
    }
    // The table (index) whose range holds `pos`, or -1.
    int tableAt(uint32_t pos) const;
    const InlineObject* objectAt(uint32_t pos) const;

    // Inserts `s` at `pos` with one character format; a paragraph mark in `s` starts a new
    // paragraph with the format of the one it splits.
    void insert(uint32_t pos, std::u16string_view s, uint32_t format);
    // Removes [start, end). Tables the span touches become plain paragraphs; paragraphs whose
    // marks are removed join the next one.
    void erase(uint32_t start, uint32_t end);

    // Moves every anchored position as the edit moved the text.
    void shiftForInsert(uint32_t pos, uint32_t count);
    void shiftForErase(uint32_t start, uint32_t end);
};

} // namespace corvane::office::word
