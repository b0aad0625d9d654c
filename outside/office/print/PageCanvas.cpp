/*
 * Draws page content given in points into an EMF metafile at a chosen resolution; finish returns
 * the page's bytes. Every coordinate passes through px, which scales by dpi over 72 and rounds.
 * Fonts, pens and brushes are created on first use, cached by their attributes, and selected only
 * when they differ from the tracked current object, so repeated drawing in one style adds no
 * records. pushClip and popClip pair up around saved device states, and popClip forgets the
 * tracked selections so the next draw selects them again.
 */
#include "outside/office/print/PageCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/emf/RecordTypes.h"

namespace corvane::office::print {
namespace {

// GDI values for baseline text alignment and a transparent background, set at the start and again
// after each restore.
constexpr uint32_t TA_BASELINE = 24;
constexpr uint32_t TRANSPARENT = 1;
// Pen styles of EMR_EXTCREATEPEN: geometric, flat caps and mitred joins keep lines exact.
constexpr uint32_t PS_GEOMETRIC = 0x00010000;
constexpr uint32_t PS_ENDCAP_FLAT = 0x00000200;
constexpr uint32_t PS_JOIN_MITER = 0x00002000;
constexpr uint32_t PS_USERSTYLE = 7;
constexpr uint32_t BS_SOLID = 0;

} // namespace

// Sized by em in points, so advances come out in points whatever the page's resolution.
gdi::Font measuringFont(const FontSpec& f)
{
    return gdi::Font::withEmSize(gdi::LogFont{.weight = f.bold ? 700 : 400,
                                              .italic = uint8_t(f.italic),
                                              .underline = uint8_t(f.underline),
                                              .strikeOut = uint8_t(f.strikeOut),
                                              .pitchAndFamily = f.pitchAndFamily,
                                              .faceName = f.face},
                                 f.size);
}

// A dpi of zero or less falls back to 600. The device size is at least 1 pixel each way: 720 by
// 540 points at 600 dpi is 6000 by 4500 pixels.
PageCanvas::PageCanvas(double widthPt, double heightPt, int dpi)
    : width_(widthPt), height_(heightPt), dpi_(dpi > 0 ? dpi : 600),
      writer_(std::max(1, int32_t(std::lround(widthPt * dpi_ / 72.0))),
              std::max(1, int32_t(std::lround(heightPt * dpi_ / 72.0))), dpi_)
{
    writer_.setBkMode(TRANSPARENT);
    writer_.setTextAlign(TA_BASELINE);
}

int32_t PageCanvas::px(double points) const
{
    // At 600 dpi, 10.5 points is 87.5 pixels, which lround takes away from zero to 88; the clamp
    // keeps huge values within int32 before the cast.
    const double v = std::lround(points * dpi_ / 72.0);
    return int32_t(std::clamp(v, -1e9, 1e9));
}

emf::RectL PageCanvas::device(const RectPt& r) const
{
    return {px(r.left), px(r.top), px(r.right), px(r.bottom)};
}

void PageCanvas::selectFont(const FontSpec& f)
{
    // A negative GDI height asks for the em height, at least one pixel: 12 points at 600 dpi gives
    // -100.
    const int32_t height = -std::max(1, px(f.size));
    const auto key = std::make_tuple(f.face, height, f.bold, f.italic, f.underline, f.strikeOut, f.pitchAndFamily);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // The face is cut to 31 characters to fit the 32-character LOGFONT field with its
        // terminator.
        const uint32_t handle = writer_.createFont({.height = height,
                                                    .weight = f.bold ? 700 : 400,
                                                    .italic = uint8_t(f.italic),
                                                    .underline = uint8_t(f.underline),
                                                    .strikeOut = uint8_t(f.strikeOut),
                                                    .pitchAndFamily = f.pitchAndFamily,
                                                    .faceName = f.face.substr(0, 31)});
        it = fonts_.emplace(key, handle).first;
    }
    if (currentFont_ != it->second) {
        writer_.selectObject(it->second);
        currentFont_ = it->second;
    }
}

void PageCanvas::text(double x, double baseline, std::u16string_view text, const FontSpec& font, Color color,
                      std::span<const double> advances)
{
    if (text.empty())
        return;
    selectFont(font);
    if (textColor_ != color) {
        writer_.setTextColor(color);
        textColor_ = color;
    }
    std::vector<double> measured;
    // Given advances are used only with one per UTF-16 unit; otherwise they are measured from the
    // font.
    if (advances.size() != text.size()) {
        measuringFont(font).exactAdvances(text, measured);
        advances = measured;
    }
    // Each character's advance is the distance between rounded pen positions, so rounding never
    // adds up along a line.
    std::vector<int32_t> dx(text.size());
    // At 72 dpi with x 0 and three advances of 1.4, the pen positions 1.4, 2.8 and 4.2 round to 1,
    // 3 and 4, giving dx 1, 2 and 1; rounding each advance alone would give 1, 1, 1 and end a
    // pixel short.
    double pen = x;
    int32_t at = px(x);
    for (size_t i = 0; i < text.size(); ++i) {
        pen += advances[i];
        const int32_t next = px(pen);
        dx[i] = next - at;
        at = next;
    }
    writer_.text(px(x), px(baseline), text, 0, {}, dx);
}

// Pens and brushes are made once per page and kept (a page uses few), so nothing selected is ever
// deleted, also not in a state a clip's restore brings back.
void PageCanvas::selectPen(const std::optional<Stroke>& stroke)
{
    // No stroke selects the stock null pen, so shapes get no outline.
    uint32_t handle = emf::NULL_PEN;
    if (stroke) {
        // Widths below one pixel become one, and dashes scale with the width: a 3 pixel Dash pen
        // gets 12 on and 9 off.
        const uint32_t width = uint32_t(std::max(1, px(stroke->width)));
        const auto key = std::make_tuple(width, stroke->color, int(stroke->dash));
        auto it = pens_.find(key);
        if (it == pens_.end()) {
            std::vector<uint32_t> dashes;
            switch (stroke->dash) {
            case Stroke::Dash::Dash: dashes = {4 * width, 3 * width}; break;
            case Stroke::Dash::Dot: dashes = {width, 2 * width}; break;
            case Stroke::Dash::DashDot: dashes = {4 * width, 2 * width, width, 2 * width}; break;
            case Stroke::Dash::Solid: break;
            }
            const uint32_t style =
                PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | (dashes.empty() ? 0 : PS_USERSTYLE);
            it = pens_.emplace(key, writer_.extCreatePen(style, width, stroke->color, dashes)).first;
        }
        handle = it->second;
    }
    if (currentPen_ != handle) {
        writer_.selectObject(handle);
        currentPen_ = handle;
    }
}

void PageCanvas::selectBrush(const std::optional<Color>& fill)
{
    // No fill selects the stock null brush, leaving the inside unpainted.
    uint32_t handle = emf::NULL_BRUSH;
    if (fill) {
        auto it = brushes_.find(*fill);
        if (it == brushes_.end())
            it = brushes_.emplace(*fill, writer_.createBrush(BS_SOLID, *fill)).first;
        handle = it->second;
    }
    if (currentBrush_ != handle) {
        writer_.selectObject(handle);
        currentBrush_ = handle;
    }
}

void PageCanvas::line(double x1, double y1, double x2, double y2, const Stroke& stroke)
{
    const PointPt points[] = {{x1, y1}, {x2, y2}};
    polyline(points, stroke);
}

void PageCanvas::polyline(std::span<const PointPt> points, const Stroke& stroke)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    selectPen(stroke);
    writer_.moveTo(px(points[0].x), px(points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
        writer_.lineTo(px(points[i].x), px(points[i].y));
}

void PageCanvas::fillRect(const RectPt& rect, Color color)
{
    selectPen(std::nullopt);
    selectBrush(color);
    // GDI leaves out the right and bottom edges of a rectangle drawn without a pen.
    const emf::RectL r = device(rect);
    writer_.rectangle({r.left, r.top, r.right + 1, r.bottom + 1});
}

void PageCanvas::strokeRect(const RectPt& rect, const Stroke& stroke)
{
    selectPen(stroke);
    selectBrush(std::nullopt);
    writer_.rectangle(device(rect));
}

void PageCanvas::polygon(std::span<const PointPt> points, std::optional<Color> fill, std::optional<Stroke> stroke)
{
    if (points.size() < 2)
        return;
    selectPen(stroke);
    selectBrush(fill);
    writer_.beginPath();
    writer_.moveTo(px(points[0].x), px(points[0].y));
    for (size_t i = 1; i < points.size(); ++i)
        writer_.lineTo(px(points[i].x), px(points[i].y));
    // The last lineTo returns to the first point, closing the outline before the path ends.
    writer_.lineTo(px(points[0].x), px(points[0].y));
    writer_.endPath();
    // With both fill and stroke one record does both; its 16 zero bytes are the record's bounds
    // rectangle. With neither, the path is stroked with the null pen.
    if (fill && stroke)
        writer_.record(emf::EMR_STROKEANDFILLPATH, std::vector<uint8_t>(16, 0));
    else if (fill)
        writer_.fillPath();
    else
        writer_.strokePath();
}

void PageCanvas::ellipse(const RectPt& rect, std::optional<Color> fill, std::optional<Stroke> stroke)
{
    selectPen(stroke);
    selectBrush(fill);
    writer_.ellipse(device(rect));
}

void PageCanvas::picture(const RectPt& rect, const Picture& picture)
{
    const emf::RectL d = device(rect);
    // An empty or inverted device rectangle, or a picture with no size, draws nothing; formats
    // other than JPEG are written as PNG.
    if (d.right <= d.left || d.bottom <= d.top || picture.width() <= 0 || picture.height() <= 0)
        return;
    writer_.stretchEncoded(d, picture.width(), picture.height(),
                           picture.format() == Picture::Format::Jpeg ? emf::EmfWriter::Encoding::Jpeg
                                                                     : emf::EmfWriter::Encoding::Png,
                           picture.data());
}

void PageCanvas::pushClip(const RectPt& rect)
{
    // The state is saved before the clip narrows, so popClip's restore brings back the earlier
    // clip.
    writer_.saveDC();
    ++clipDepth_;
    writer_.intersectClipRect(device(rect));
}

void PageCanvas::popClip()
{
    // With no outstanding push nothing happens, so an extra pop never restores a state the canvas
    // did not save.
    if (clipDepth_ == 0)
        return;
    --clipDepth_;
    writer_.restoreDC(-1);
    // The restored state selects what was selected when the clip was pushed.
    currentFont_.reset();
    currentPen_.reset();
    currentBrush_.reset();
    textColor_.reset();
    writer_.setBkMode(TRANSPARENT);
    writer_.setTextAlign(TA_BASELINE);
}

std::vector<uint8_t> PageCanvas::finish() const
{
    return writer_.bytes();
}

} // namespace corvane::office::print
