#pragma once
// One printed page, drawn by a host in points from the page's top-left corner (y downwards) and
// recorded as an enhanced metafile at the printer's resolution: text as text records carrying
// each character's advance (so the page draws exactly where the host measured), lines,
// rectangles, ellipses, fills and pictures.
//
//     PageCanvas page(612, 792, 600);                         // US Letter at 600 dpi
//     FontSpec font{.face = u"Calibri", .size = 11};
//     std::vector<double> adv;
//     measuringFont(font).exactAdvances(u"Hello", adv);       // what layout used
//     page.text(72, 90, u"Hello", font, 0x000000, adv);        // baseline at y = 90 pt
//     page.line(72, 95, 300, 95, {.width = 0.5});
//     std::vector<uint8_t> emf = page.finish();

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "outside/office/print/Picture.h"
#include "platform/emf/EmfWriter.h"
#include "platform/gdi/Font.h"

namespace corvane::office::print {

using Color = uint32_t; // 0x00BBGGRR, as GDI takes colours

struct FontSpec {
    std::u16string face = u"Calibri";
    double size = 11; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t pitchAndFamily = 0;
    bool operator==(const FontSpec&) const = default;
};

// The font a host measures with, in points (its em is the size): the face the page will be
// drawn with, so measurements and the printed page agree.
gdi::Font measuringFont(const FontSpec& font);

struct RectPt {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct PointPt {
    double x = 0, y = 0;
};

struct Stroke {
    enum class Dash { Solid, Dash, Dot, DashDot };
    double width = 0.75; // points; 0: the thinnest line the printer draws
    Color color = 0;
    Dash dash = Dash::Solid;
};

class PageCanvas {
public:
    PageCanvas(double widthPt, double heightPt, int dpi = 600);

    double width() const { return width_; }
    double height() const { return height_; }
    int dpi() const { return dpi_; }

    // A run of text whose baseline starts at (x, baseline). `advances` gives each UTF-16 unit's
    // advance in points (as measuringFont() measures them, or the host's own for justified
    // text); empty: the font's own advances.
    void text(double x, double baseline, std::u16string_view text, const FontSpec& font, Color color,
              std::span<const double> advances = {});
    void line(double x1, double y1, double x2, double y2, const Stroke& stroke);
    void polyline(std::span<const PointPt> points, const Stroke& stroke);
    void fillRect(const RectPt& rect, Color color);
    void strokeRect(const RectPt& rect, const Stroke& stroke);
    // A closed shape, filled and/or outlined.
    void polygon(std::span<const PointPt> points, std::optional<Color> fill, std::optional<Stroke> stroke);
    void ellipse(const RectPt& rect, std::optional<Color> fill, std::optional<Stroke> stroke);
    // A picture stretched onto `rect`.
    void picture(const RectPt& rect, const Picture& picture);

    // Drawing after pushClip() is cut to the rectangle until the matching popClip().
    void pushClip(const RectPt& rect);
    void popClip();

    // The page as a metafile.
    std::vector<uint8_t> finish() const;

private:
    int32_t px(double points) const;
    emf::RectL device(const RectPt& r) const;
    void selectFont(const FontSpec& font);
    void selectPen(const std::optional<Stroke>& stroke);
    void selectBrush(const std::optional<Color>& fill);

    double width_, height_;
    int dpi_;
    emf::EmfWriter writer_;
    std::map<std::tuple<std::u16string, int32_t, bool, bool, bool, bool, uint8_t>, uint32_t> fonts_;
    std::optional<uint32_t> currentFont_;
    std::optional<Color> textColor_;
    std::map<std::tuple<uint32_t, Color, int>, uint32_t> pens_;
    std::map<Color, uint32_t> brushes_;
    std::optional<uint32_t> currentPen_, currentBrush_;
    int clipDepth_ = 0;
};

} // namespace corvane::office::print
