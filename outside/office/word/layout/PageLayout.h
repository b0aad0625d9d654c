#pragma once
// The laid-out document: pages, and on them the lines of every story with the x position of
// each character, plus what is drawn around the text (borders, fills, pictures, shapes). The
// automation surface answers position queries from it, and printing draws it, so both agree.
// Coordinates are points from the page's top-left corner, y downwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::office::word {

// A stretch of a line drawn one way.
struct Piece {
    enum class Kind : uint8_t {
        Text,    // story characters [start, end) in `format`, `advances` one per character
        Leader,  // a tab's leader: `text` repeated between x and x + width
        Label,   // a list label or a note number: `text` in `format`
        Object,  // the inline object at `start` (picture, check box)
        Field,   // a page-number field: `text` instead of the characters [start, end)
    } kind = Kind::Text;
    uint32_t start = 0, end = 0;
    uint32_t format = 0; // character format index
    float x = 0;
    float width = 0;
    float baselineShift = 0; // upwards positive (superscript)
    float size = 0;          // font size used, points (0: the format's own)
    std::u16string text;
    std::vector<float> advances;
};

struct LineBox {
    uint32_t story = 0;
    uint32_t start = 0, end = 0; // the story positions on this line
    int32_t page = 0;            // 0-based
    float top = 0;
    float height = 0;
    float baseline = 0;
    uint16_t lineOnPage = 0; // 1-based count of body lines on the page; 0 for other stories
    // x of each position's left edge, start..end inclusive (the last is the line's right end).
    std::vector<float> x;
    std::vector<Piece> pieces;
};

// Something drawn that is not text: a rule, a fill, a picture.
struct Decoration {
    enum class Kind : uint8_t { Line, Fill, Frame, Picture, CheckBox } kind = Kind::Line;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // line ends, or a rectangle's corners
    float width = 0;                      // line width
    uint32_t color = 0;                   // COLORREF
    int32_t image = -1;                   // document image
    bool checked = false;
    bool behindText = false;
};

struct PageBox {
    double width = 612, height = 792;
    int32_t section = 0;         // 0-based index of the section the page starts in
    int32_t number = 1;          // the page number as printed (restarts honoured)
    int32_t headerStory = -1;    // the header and footer printed on it
    int32_t footerStory = -1;
    uint32_t firstMainPosition = 0;
    bool hasMainText = false;
    std::vector<uint32_t> lines; // indexes into DocumentLayout::lines, in drawing order
    std::vector<Decoration> decorations;
};

// Where a story position was put.
struct Location {
    int32_t page = -1; // 0-based; -1 when the position is not on any page
    float x = 0;
    float top = 0;
    float height = 0;
    uint16_t lineOnPage = 0;
    uint32_t line = 0; // index into DocumentLayout::lines
};

class DocumentLayout {
public:
    std::vector<PageBox> pages;
    std::vector<LineBox> lines;

    // Builds the lookup from story positions to lines; call after the lines are complete.
    void index(size_t storyCount);
    // Where `pos` of `story` is; for a story printed on several pages (a header), the first.
    Location locate(uint32_t story, uint32_t pos) const;
    // The lines of a story, in story order (indexes into `lines`).
    const std::vector<uint32_t>& storyLines(uint32_t story) const;

private:
    std::vector<std::vector<uint32_t>> byStory_;
};

} // namespace corvane::office::word
