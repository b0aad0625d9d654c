#pragma once
// A presentation as the PowerPoint host keeps it: what printing, text layout and the automation
// surface read from the markup (PresentationML and DrawingML): the slide size and first slide
// number, the slides with their shapes (text frames with runs and their fonts, hyperlinks and
// click actions, pictures, tables, groups), inherited placeholder positions and text styles from
// the layouts and masters, backgrounds, comments with their authors, the header and footer
// placeholders, and the document properties.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/package/Package.h"

namespace corvane::office::powerpoint {

using Color = uint32_t; // 0x00BBGGRR

inline constexpr double kEmuPerPoint = 12700;

// A click action: a link to an address, a jump to a slide of the presentation or in the show.
struct Action {
    enum class Kind { None, Address, Slide, NextSlide, PreviousSlide, FirstSlide, LastSlide, Other };
    Kind kind = Kind::None;
    std::u16string address;    // Address (and the part after '#' as the sub-address)
    std::u16string subAddress;
    int slideIndex = 0;        // for Slide: the target slide (from 1), 0 when it is not a slide here
    bool operator==(const Action&) const = default;
};

struct RunStyle {
    std::u16string face = u"Calibri";
    double size = 18; // points
    bool bold = false, italic = false, underline = false, strike = false;
    Color color = 0;
    double baselineShift = 0; // super/subscript, as a fraction of the size
};

struct TextRun {
    std::u16string text; // "\v" for a line break
    RunStyle style;
    Action action;
    enum class Field { None, SlideNumber, DateTime, Other } field = Field::None;
};

struct Paragraph {
    std::vector<TextRun> runs;
    RunStyle endStyle; // the style of an empty paragraph's line
    enum class Align { Left, Center, Right, Justify } align = Align::Left;
    double marginLeft = 0, indent = 0;     // points
    double spaceBefore = 0, spaceAfter = 0; // points
    double lineSpacing = 1;                  // a multiple of single spacing
    std::optional<double> lineSpacingPoints;
    std::u16string bullet;                   // the bullet text, empty when none
    RunStyle bulletStyle;
    bool bulletColored = false; // a bullet colour of its own, else the text's
    double bulletScale = 1;     // the bullet's size as a share of the text's
    int level = 0;
};

struct TextBody {
    std::vector<Paragraph> paragraphs;
    double insetLeft = 7.2, insetTop = 3.6, insetRight = 7.2, insetBottom = 3.6;
    enum class Anchor { Top, Middle, Bottom } anchor = Anchor::Top;
    bool wrap = true;
    double fontScale = 1;     // normAutofit
    double spacingReduction = 0;
    bool empty() const;
    // The text as PowerPoint's TextRange.Text gives it: paragraphs ended by "\r" (not the last),
    // line breaks as "\v".
    std::u16string text() const;
};

struct LineStyle {
    bool visible = false;
    double width = 0.75;
    Color color = 0;
    int dash = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot
};

struct TableCell {
    TextBody text;
    std::optional<Color> fill;
    int gridSpan = 1, rowSpan = 1;
    bool merged = false; // covered by a neighbour's span
};

struct Shape {
    enum class Kind { Shape, Picture, Group, Table, Chart, Connector, Other };
    Kind kind = Kind::Shape;
    int id = 0;
    std::u16string name;
    double x = 0, y = 0, width = 0, height = 0; // points on the slide
    double rotation = 0;                         // degrees
    bool flipH = false, flipV = false;
    std::string geometry = "rect";               // the preset geometry
    std::optional<Color> fill;
    LineStyle line;
    std::optional<TextBody> text;
    Action action;                               // the shape's own click action
    std::string picturePart;
    bool isTextBox = false;
    std::string placeholder;                     // "title", "body", "ftr", "dt", "sldNum", ... (empty: none)
    int placeholderIndex = -1;
    std::vector<Shape> children;                 // groups
    std::vector<std::vector<TableCell>> table;   // tables: rows of cells
    std::vector<double> columnWidths, rowHeights;
    bool hidden = false;
};

struct Comment {
    std::u16string author, initials, text;
    std::optional<std::chrono::sys_seconds> date;
    double x = 0, y = 0; // points
    int index = 0;
};

struct Background {
    std::optional<Color> color;
    std::string picturePart;
};

// The drawing a slide inherits: the shapes of its layout and master that are not placeholders.
struct MasterDrawing {
    std::vector<Shape> shapes;
    Background background;
};

struct Slide {
    uint32_t id = 0;
    std::string part;
    std::vector<Shape> shapes;
    std::vector<Comment> comments;
    Background background;
    std::vector<const MasterDrawing*> inherited; // master first, then layout (when shown)
    // Placeholders of the layout for the header and footer, drawn when the slide has none.
    std::vector<Shape> layoutFooters;
    bool hidden = false;
    // HeadersFooters: whether the footer, the date and the slide number show on the slide.
    bool footerVisible = false, dateVisible = false, numberVisible = false;
    std::u16string footerText, dateText;
    std::u16string title() const;
};

struct Presentation {
    double slideWidth = 720, slideHeight = 540;
    int firstSlideNumber = 1;
    std::vector<Slide> slides;
    std::vector<std::unique_ptr<MasterDrawing>> drawings;
    DocumentProperties properties;
};

Presentation readPresentation(const Package& package);

} // namespace corvane::office::powerpoint
