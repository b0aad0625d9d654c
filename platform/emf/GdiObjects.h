#pragma once
// The drawing objects a metafile creates and selects: pens, brushes, fonts and palettes, the
// table of handles they live in, and the stock objects every device context starts with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/emf/RecordReader.h"

namespace corvane::emf {

enum PenStyle : uint32_t {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
    PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
    PS_GEOMETRIC = 0x10000,
};

enum BrushStyle : uint32_t {
    BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6,
};

struct Pen {
    uint32_t style = PS_SOLID;
    double width = 0;        // logical units for geometric pens; 0 draws one device pixel
    uint32_t colour = 0;     // COLORREF
    bool geometric = false;
    std::vector<double> userStyle;

    uint32_t kind() const { return style & PS_STYLE_MASK; }
    bool isNull() const { return kind() == PS_NULL; }
};

// Whether two pens draw alike.
inline bool sameLook(const Pen& a, const Pen& b)
{
    return a.style == b.style && a.width == b.width && a.colour == b.colour && a.geometric == b.geometric &&
           a.userStyle == b.userStyle;
}

struct Brush {
    uint32_t style = BS_SOLID;
    uint32_t colour = 0;     // COLORREF
    uint32_t hatch = 0;
    // Pattern brushes: the decoded pattern. A monochrome brush is kept black on white and takes
    // the text (black) and background (white) colours when it is drawn.
    std::shared_ptr<cairo_surface_t> pattern;
    bool monochrome = false;

    bool isNull() const { return style == BS_NULL; }
};

struct Font {
    int32_t height = 0;      // < 0: character height; > 0: cell height; 0: default
    int32_t width = 0;       // average character width, 0: natural
    int32_t escapement = 0;  // tenths of a degree, counter-clockwise
    int32_t orientation = 0;
    int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    std::string face;        // UTF-8
};

struct Palette {
    std::vector<uint32_t> entries; // COLORREF
};

std::shared_ptr<cairo_surface_t> shareSurface(cairo_surface_t* surface);

// Record parsers; each throws EmfError when the record is too short for its structure.
Pen readPen(const RecordReader& r);          // EMR_CREATEPEN
Pen readExtPen(const RecordReader& r);       // EMR_EXTCREATEPEN
Brush readBrush(const RecordReader& r);      // EMR_CREATEBRUSHINDIRECT
Brush readDibBrush(const RecordReader& r, bool mono); // EMR_CREATEDIBPATTERNBRUSHPT, EMR_CREATEMONOBRUSH
Font readFont(const RecordReader& r);        // EMR_EXTCREATEFONTINDIRECTW
Palette readPalette(const RecordReader& r);  // EMR_CREATEPALETTE

// One slot of the handle table.
struct GdiObject {
    std::shared_ptr<const Pen> pen;
    std::shared_ptr<const Brush> brush;
    std::shared_ptr<const Font> font;
    std::shared_ptr<const Palette> palette;
};

class ObjectTable {
public:
    // Index 0 is reserved; indices at or above the header's count are refused unless the file
    // lies about the count, in which case the table grows up to a fixed limit.
    explicit ObjectTable(uint32_t handles);

    void set(uint32_t index, GdiObject object);
    void remove(uint32_t index);
    // The object at `index`, or a stock object when the high bit is set; null when empty.
    const GdiObject* get(uint32_t index) const;

    static const GdiObject* stock(uint32_t index);

private:
    std::vector<GdiObject> slots_;
};

} // namespace corvane::emf
