#pragma once
// A Word document as read from its markup: the stories, sections, styles, lists, comments, notes,
// pictures, shapes and settings. The automation objects edit it and the layout reads it.

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outside/office/package/DocumentProperties.h"
#include "outside/office/word/model/Formats.h"
#include "outside/office/word/model/Numbering.h"
#include "outside/office/word/model/Story.h"
#include "outside/office/word/model/StyleSheet.h"

namespace corvane::office::word {

struct PageSetup {
    double width = 612, height = 792; // points (US Letter unless the file says otherwise)
    double top = 72, bottom = 72, left = 72, right = 72;
    double header = 36, footer = 36, gutter = 0;
    bool operator==(const PageSetup&) const = default;
};

enum class SectionStart : uint8_t { Continuous, NextColumn, NextPage, EvenPage, OddPage };

// Which header or footer of a section: the order of WdHeaderFooterIndex minus one.
enum HeaderKind : int { kHeaderPrimary = 0, kHeaderFirstPage = 1, kHeaderEvenPages = 2 };

struct Section {
    uint32_t end = 0; // main-story position of the section's last paragraph mark
    PageSetup page;
    SectionStart start = SectionStart::NextPage;
    bool titlePage = false;
    // Story indexes of the headers and footers the section defines; -1: as the previous section.
    int headers[3] = {-1, -1, -1};
    int footers[3] = {-1, -1, -1};
    int pageNumberStart = -1; // -1: numbering continues
    std::string pageNumberFormat = "decimal";
    int columns = 1;
    double columnSpace = 36;
};

struct Comment {
    std::u16string author;
    std::u16string initials;
    double date = NAN; // OLE automation date, local time
    uint32_t story = 0;
};

struct Note {
    uint32_t story = 0;
    std::u16string customMark; // empty: numbered
};

struct Image {
    std::string part;        // package part name
    std::string contentType; // from the package
    std::vector<uint8_t> bytes;
};

enum class RelativeTo : uint8_t { Page, Margin, Column, Paragraph, Line, Character };
enum class Wrap : uint8_t { None, Square, TopAndBottom, Behind, InFront };

struct Shape {
    enum class Kind : uint8_t { Picture, TextBox, Frame } kind = Kind::Picture;
    std::u16string name;
    double width = 0, height = 0;
    RelativeTo horizontalFrom = RelativeTo::Column;
    RelativeTo verticalFrom = RelativeTo::Paragraph;
    double left = 0, top = 0; // offsets from the reference
    enum class HAlign : uint8_t { Offset, Left, Center, Right } hAlign = HAlign::Offset;
    enum class VAlign : uint8_t { Offset, Top, Center, Bottom } vAlign = VAlign::Offset;
    Wrap wrap = Wrap::None;
    int32_t image = -1;
    int32_t story = -1; // text box content
    bool fillVisible = false;
    uint32_t fillColor = 0xFFFFFF;
    bool lineVisible = false;
    uint32_t lineColor = 0;
    double lineWidth = 0.75;
    // Text box margins.
    double insetLeft = 7.2, insetRight = 7.2, insetTop = 3.6, insetBottom = 3.6;
};

// WdProtectionType.
inline constexpr int32_t kNoProtection = -1;
inline constexpr int32_t kAllowOnlyRevisions = 0;
inline constexpr int32_t kAllowOnlyComments = 1;
inline constexpr int32_t kAllowOnlyFormFields = 2;
inline constexpr int32_t kAllowOnlyReading = 3;

struct Settings {
    int32_t protection = kNoProtection;
    // The protection password's hash as the markup stores it (empty: no password).
    std::string protectionAlgorithm; // "SHA-512", ... or "legacy"
    std::string protectionHash;      // base64
    std::string protectionSalt;      // base64
    uint32_t protectionSpinCount = 0;
    bool writeReserved = false;
    bool trackRevisions = false;
    bool evenAndOddHeaders = false;
    double defaultTabStop = 36;
};

class WordDocument {
public:
    WordDocument() { stories.emplace_back(StoryType::Main); }

    FormatTable<CharFormat> charFormats;
    FormatTable<ParaFormat> paraFormats;
    StyleSheet styles;
    Numbering numbering;

    std::vector<Story> stories; // stories[0] is the main text
    std::vector<Section> sections;
    std::vector<Comment> comments;
    std::vector<Note> footnotes;
    std::vector<Note> endnotes;
    std::vector<Image> images;
    std::vector<Shape> shapes;
    Settings settings;
    // The font table's pitch and family of each font (a LOGFONT's lfPitchAndFamily), so a font
    // that is not installed is replaced by one of its kind.
    std::map<std::u16string, uint8_t> fontFamilies;
    DocumentProperties properties; // the package's core and application properties

    Story& main() { return stories[0]; }
    const Story& main() const { return stories[0]; }

    // The section holding main-story position `pos`.
    size_t sectionAt(uint32_t pos) const;
    // The story of a header or footer for a section, following "same as previous"; -1 when no
    // section up to this one defines it.
    int headerStory(size_t section, HeaderKind kind, bool footer) const;
};

} // namespace corvane::office::word
