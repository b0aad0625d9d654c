// Lines, curves, closed shapes and paths: built in logical units, filled with the brush and
// stroked with the pen of the device context.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/emf/Playback.h"
#include "platform/emf/RasterOps.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

// Points of a poly record, 32-bit or 16-bit pairs; the count is checked against the record
// before anything is allocated.
std::vector<PointD> readPoints(const RecordReader& r, size_t at, uint32_t count, bool small)
{
    // Point i is read from `raw` at i times the point size: 4 bytes for 16-bit pairs, 8 bytes for
    // 32-bit pairs.
    std::span<const uint8_t> raw = r.array(at, count, small ? 4 : 8);
    RecordReader pts(raw);
    std::vector<PointD> out(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = small ? PointD{double(pts.i16(4 * i)), double(pts.i16(4 * i + 2))}
                       : PointD{double(pts.i32(8 * i)), double(pts.i32(8 * i + 4))};
    return out;
}

// The sign tells whether the transform flips orientation. The square root of its absolute value is
// the mean length scale: for example, scales 2 and 8 give 16, so 4.
double determinant(const cairo_matrix_t& m)
{
    return m.xx * m.yy - m.xy * m.yx;
}

// An elliptic arc in the current user space; angles in radians of the unit circle.
void ellipseArc(Canvas& cv, double cx, double cy, double rx, double ry, double a1, double a2, bool negative)
{
    // A zero radius would make the scaled matrix singular. Instead the arc becomes two lines, to
    // its start point and to its end point.
    if (rx < 1e-9 || ry < 1e-9) {
        cv.lineTo(cx + rx * std::cos(a1), cy + ry * std::sin(a1));
        cv.lineTo(cx + rx * std::cos(a2), cy + ry * std::sin(a2));
        return;
    }
    // The unit circle is drawn under a matrix translated to the centre and scaled by the radii,
    // which turns it into the ellipse. The saved matrix is restored so that later points stay in
    // the caller's space.
    const cairo_matrix_t saved = cv.matrix();
    cairo_matrix_t unit = saved;
    cairo_matrix_translate(&unit, cx, cy);
    cairo_matrix_scale(&unit, rx, ry);
    cv.setMatrix(unit);
    cv.arc(0, 0, 1, a1, a2, negative);
    cv.setMatrix(saved);
}

void roundRect(Canvas& cv, double l, double t, double r, double b, double w, double h)
{
    // The corner radii are half the corner size, capped at half the box. For example, a 100 by 40
    // box with corner 30,60 gives rx 15 and ry min(30, 20) = 20.
    double rx = std::min(std::fabs(w) / 2, (r - l) / 2), ry = std::min(std::fabs(h) / 2, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cv.rectangle(l, t, r - l, b - t);
        return;
    }
    constexpr double kPi = std::numbers::pi;
    // The new sub-path keeps the first arc from joining the previous figure. The four quarter arcs
    // run top-right, bottom-right, bottom-left, top-left, each joined to the last by a straight
    // edge, and closePath adds the top edge.
    cv.newSubPath();
    ellipseArc(cv, r - rx, t + ry, rx, ry, -kPi / 2, 0, false);
    ellipseArc(cv, r - rx, b - ry, rx, ry, 0, kPi / 2, false);
    ellipseArc(cv, l + rx, b - ry, rx, ry, kPi / 2, kPi, false);
    ellipseArc(cv, l + rx, t + ry, rx, ry, kPi, 3 * kPi / 2, false);
    cv.closePath();
}

// An 8 by 8 device-pixel tile with the hatch lines of a hatched brush.
cairo_pattern_t* hatchPattern(uint32_t hatch, uint32_t colour, bool opaque, uint32_t bk)
{
    // The tile stays transparent unless the background mode is opaque. Colours are COLORREFs, so
    // the low byte is red.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* t = cairo_create(tile);
    if (opaque) {
        cairo_set_source_rgb(t, (bk & 0xFF) / 255.0, ((bk >> 8) & 0xFF) / 255.0, ((bk >> 16) & 0xFF) / 255.0);
        cairo_paint(t);
    }
    cairo_set_source_rgb(t, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
    cairo_set_line_width(t, 1);
    // Without antialiasing, the 3.5 offsets make each 1-wide line cover exactly one pixel row or
    // column. The short corner segments carry the diagonals across tile edges so that repeated
    // tiles join.
    cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(t, x0, y0);
        cairo_line_to(t, x1, y1);
    };
    switch (hatch) {
    case 0: line(0, 3.5, 8, 3.5); break;                         // HS_HORIZONTAL
    case 1: line(3.5, 0, 3.5, 8); break;                         // HS_VERTICAL
    case 2: line(0, 0, 8, 8); line(-1, 7, 1, 9); break;          // HS_FDIAGONAL
    case 3: line(0, 8, 8, 0); line(7, -1, 9, 1); break;          // HS_BDIAGONAL
    case 4: line(0, 3.5, 8, 3.5); line(3.5, 0, 3.5, 8); break;   // HS_CROSS
    default: line(0, 0, 8, 8); line(0, 8, 8, 0); break;          // HS_DIAGCROSS
    }
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

// A monochrome pattern recoloured: black pixels take `zero`, white ones `one`.
cairo_surface_t* recolour(cairo_surface_t* mono, uint32_t zero, uint32_t one)
{
    // If surface creation fails, the error surface is returned as is. Any pixel with non-zero RGB
    // counts as one: for example, 0xFF000001 takes `one`.
    const int w = cairo_image_surface_get_width(mono), h = cairo_image_surface_get_height(mono);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS)
        return out;
    auto argb = [](uint32_t c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    const uint32_t z = argb(zero), o = argb(one);
    cairo_surface_flush(mono);
    cairo_surface_flush(out);
    const unsigned char* src = cairo_image_surface_get_data(mono);
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int ss = cairo_image_surface_get_stride(mono), ds = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y) {
        auto* s = reinterpret_cast<const uint32_t*>(src + size_t(y) * ss);
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * ds);
        for (int x = 0; x < w; ++x)
            d[x] = (s[x] & 0xFFFFFF) ? o : z;
    }
    cairo_surface_mark_dirty(out);
    return out;
}

} // namespace

// Inside a path bracket the shape is only added to the canvas path, to be kept by ENDPATH, and
// nothing is painted. Outside, the brush fills first so that the pen draws over it. closeFigures_
// follows penDraws while building and is set back to true, so paths always close their figures.
template <class Build>
void Playback::shape(bool filled, Build&& build)
{
    if (inPath_) {
        if (useLogical())
            build();
        return;
    }
    prepare();
    cv_.newPath();
    if (!useLogical())
        return;
    closeFigures_ = penDraws();
    build();
    closeFigures_ = true;
    if (filled)
        fillCurrent();
    strokeCurrent();
    cv_.newPath();
}

// Strokes need a pen that is present and not of null style, and a mix mode other than R2_NOP.
bool Playback::penDraws() const
{
    const Pen* p = dc_.pen.get();
    return p && !p->isNull() && dc_.rop2 != R2_NOP;
}

void Playback::closeFigure()
{
    if (closeFigures_)
        cv_.closePath();
}

// A COLORREF with high byte 1 is a palette index, used only when the palette holds that entry.
// Otherwise the high byte is dropped: for example, 0x01000003 gives entries[3] or, out of range,
// 0x000003.
uint32_t Playback::resolve(uint32_t c) const
{
    if ((c >> 24) == 1 && palette_ && (c & 0xFFFF) < palette_->entries.size())
        c = palette_->entries[c & 0xFFFF]; // PALETTEINDEX
    return c & 0xFFFFFF;
}

void Playback::setColour(uint32_t colorRef, double alpha)
{
    const uint32_t c = resolve(colorRef);
    cv_.setSourceRgba((c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, alpha);
}

// The function always sets ink.colour and returns false only for BS_NULL. Solid brushes get no
// tiles. Monochrome patterns take the text colour for 0 and the background colour for 1.
bool Playback::brushInk(const Brush& brush, Ink& ink) const
{
    cairo_pattern_t* tiles = nullptr;
    ink.colour = resolve(brush.colour);
    switch (brush.style) {
    case BS_NULL:
        return false;
    case BS_HATCHED:
        tiles = hatchPattern(brush.hatch, ink.colour, dc_.bkMode == OPAQUE, resolve(dc_.bkColour));
        break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
        if (!brush.pattern)
            break;
        cairo_surface_t* tile = brush.monochrome ? recolour(brush.pattern.get(), resolve(dc_.textColour), resolve(dc_.bkColour))
                                                 : cairo_surface_reference(brush.pattern.get());
        // One colour for the tiles where one must do: their first pixel.
        if (cairo_image_surface_get_width(tile) > 0 && cairo_image_surface_get_height(tile) > 0) {
            cairo_surface_flush(tile);
            const uint32_t first = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(tile));
            // The tile pixel (ARGB) is turned back into a COLORREF by swapping red and blue. For
            // example, 0xFF112233 gives 0x332211.
            ink.colour = (first >> 16 & 0xFF) | (first & 0xFF00) | (first & 0xFF) << 16;
        }
        // The pattern holds its own reference, so the local one is released.
        tiles = cairo_pattern_create_for_surface(tile);
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(tiles, CAIRO_FILTER_NEAREST);
        break;
    }
    default:
        break;
    }
    if (tiles) {
        cairo_matrix_t m;
        // The pattern matrix maps drawing space to tile space, so the point at the brush origin
        // reads tile pixel 0,0.
        cairo_matrix_init_translate(&m, -dc_.brushOrg.x, -dc_.brushOrg.y); // tiles start at the brush origin
        cairo_pattern_set_matrix(tiles, &m);
        ink.pattern = sharePattern(tiles);
    }
    return true;
}

// A missing or null brush, or R2_NOP, draws nothing. mix may call the cover once per blend step,
// and a stroke can follow the fill, so the path must outlive the fill.
void Playback::fillCurrent()
{
    const Brush* b = dc_.brush.get();
    if (!b || b->isNull() || dc_.rop2 == R2_NOP)
        return;
    cv_.setFillRule(dc_.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    useDevice(); // brush patterns are laid in device pixels
    Ink ink;
    if (brushInk(*b, ink))
        mix(ropCodeOfRop2(dc_.rop2), ink, nullptr, [&] { cv_.fill(true); });
}

void Playback::strokeCurrent()
{
    if (!penDraws())
        return;
    const Pen* p = dc_.pen.get();
    // A pen is cosmetic when it is not geometric or when its width in device pixels falls below
    // minDeviceWidth_. For example, width 1 under a 0.5 logical-to-device scale is 0.5 device
    // pixels.
    const cairo_matrix_t logicalToDevice = dc_.logicalToDevice(scale_);
    const double devicePerLogical = std::sqrt(std::fabs(determinant(logicalToDevice)));
    const bool cosmetic = !p->geometric || p->width * devicePerLogical < minDeviceWidth_;
    double width = minDeviceWidth_;
    // Cosmetic lines are stroked in the context's own device space, widths scaled to it: a PDF
    // then needs no transform around each stroke.
    const double targetPerDevice = std::sqrt(std::fabs(determinant(base_)));
    // Cosmetic widths are expressed in the target's units by scaling with base_.
    if (cosmetic) {
        cv_.identityMatrix();
        width *= targetPerDevice;
    } else {
        const cairo_matrix_t m = logicalMatrix();
        const double sx = std::fabs(m.xx), sy = std::fabs(m.yy);
        // When both axis scales are equal within 0.1% and there is no skew, the stroke is done in
        // target space at the scaled width: m.xx = 2 and m.yy = -2 with width 3 give 6. Any other
        // transform strokes in logical space, so cairo stretches the pen. If the logical space is
        // unusable, nothing is stroked.
        if (m.xy == 0 && m.yx == 0 && sx > 0 && std::fabs(sx - sy) <= 1e-3 * sx) {
            // Equal scales on both axes: the same stroke in device space, width scaled.
            cv_.identityMatrix();
            width = p->width * sx;
        } else {
            if (!useLogical())
                return;
            width = p->width;
        }
    }
    cv_.setLineWidth(width);
    // Cosmetic pens always use butt caps and miter joins. Geometric pens use their end-cap and
    // join bits, round when unset.
    if (cosmetic) {
        cv_.setLineCap(CAIRO_LINE_CAP_BUTT);
        cv_.setLineJoin(CAIRO_LINE_JOIN_MITER);
    } else {
        switch (p->style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: cv_.setLineCap(CAIRO_LINE_CAP_SQUARE); break;
        case PS_ENDCAP_FLAT: cv_.setLineCap(CAIRO_LINE_CAP_BUTT); break;
        default: cv_.setLineCap(CAIRO_LINE_CAP_ROUND); break;
        }
        switch (p->style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: cv_.setLineJoin(CAIRO_LINE_JOIN_BEVEL); break;
        case PS_JOIN_MITER: cv_.setLineJoin(CAIRO_LINE_JOIN_MITER); break;
        default: cv_.setLineJoin(CAIRO_LINE_JOIN_ROUND); break;
        }
    }
    cv_.setMiterLimit(dc_.miterLimit);

    // Dash lengths: device pixels for cosmetic pens, multiples of the width for geometric ones.
    const double dashUnit = cosmetic ? targetPerDevice : width;
    std::vector<double> dashes;
    switch (p->kind()) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: dashes = {1, 1}; break;
    case PS_USERSTYLE: dashes = p->userStyle; break;
    default: break;
    }
    double total = 0;
    for (double& d : dashes) {
        // Negative lengths count as zero, and `total` is the length of one cycle. An all-zero
        // style strokes solid.
        d = std::max(d, 0.0) * dashUnit;
        total += d;
    }
    const uint8_t code = ropCodeOfRop2(dc_.rop2);
    auto stroke = [&] { cv_.stroke(true); };
    if (!dashes.empty() && total > 0) {
        // An odd list is doubled so that it holds whole dash-gap pairs and `total` spans a full
        // cycle. For example, a user style {3} becomes {3, 3} with total 6.
        if (dashes.size() % 2) {
            dashes.insert(dashes.end(), dashes.begin(), dashes.end()); // dashes and gaps alternate
            total *= 2;
        }
        // With an opaque background, the background colour is stroked before the dashes. A solid
        // background stroke would let a destination-reading operation hit dash pixels twice, so
        // the list is rotated to put the gaps on. For {18, 6}: gaps {6, 18}, offset 24 - 18 = 6,
        // so 0 to 18 is off and 18 to 24 is on.
        if (dc_.bkMode == OPAQUE) {
            // Opaque background: the gaps show the background colour. An operation that reads
            // the page must meet each pixel once, so it strokes the gaps alone.
            if (ropUsesDestination(code)) {
                std::vector<double> gaps(dashes.begin() + 1, dashes.end());
                gaps.push_back(dashes.front());
                cv_.setDash(gaps.data(), int(gaps.size()), total - dashes.front());
            } else {
                cv_.setDash(nullptr, 0, 0);
            }
            mix(code, Ink{resolve(dc_.bkColour), nullptr}, nullptr, stroke);
        }
        cv_.setDash(dashes.data(), int(dashes.size()), 0);
    } else {
        cv_.setDash(nullptr, 0, 0);
    }
    mix(code, Ink{resolve(p->colour), nullptr}, nullptr, stroke);
    cv_.setDash(nullptr, 0, 0);
}

void Playback::poly(uint32_t type, const RecordReader& r)
{
    // The 16-bit record types follow the 32-bit ones in the same order, so subtracting the family
    // offset maps each to its 32-bit kind. The point count is at offset 24 and the points start at
    // 28.
    const bool small = type >= EMR_POLYBEZIER16;
    const uint32_t count = r.u32(24);
    const std::vector<PointD> pts = readPoints(r, 28, count, small);
    // No points means nothing is drawn and the current position is left as it was.
    if (pts.empty())
        return;
    const uint32_t kind = small ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
    const bool to = kind == EMR_POLYBEZIERTO || kind == EMR_POLYLINETO;
    const bool bezier = kind == EMR_POLYBEZIER || kind == EMR_POLYBEZIERTO;
    auto build = [&] {
        size_t i = 0;
        // The "To" variants start at the current position unless a path bracket already has a
        // current point, so consecutive records in a path chain on.
        if (to) {
            if (!inPath_ || !cv_.hasCurrentPoint())
                cv_.moveTo(dc_.position.x, dc_.position.y);
        } else {
            cv_.moveTo(pts[0].x, pts[0].y);
            i = 1;
        }
        if (bezier) {
            // Each curve takes three points, and one or two leftover points are ignored. For
            // example, 8 points in POLYBEZIER give a move to point 0, curves on points 1 to 3 and
            // 4 to 6, and point 7 is dropped.
            for (; i + 2 < pts.size(); i += 3)
                cv_.curveTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        } else {
            for (; i < pts.size(); ++i)
                cv_.lineTo(pts[i].x, pts[i].y);
        }
        if (kind == EMR_POLYGON)
            closeFigure();
    };
    shape(kind == EMR_POLYGON, build);
    // The position moves to the last point even inside a path bracket.
    if (to)
        dc_.position = pts.back();
}

void Playback::polyPoly(uint32_t type, const RecordReader& r)
{
    const bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
    const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
    // The per-polygon counts (4 bytes each) start at offset 32, and the points follow them.
    const uint32_t polys = r.u32(24), total = r.u32(28);
    std::span<const uint8_t> countBytes = r.array(32, polys, 4);
    const std::vector<PointD> pts = readPoints(r, 32 + uint64_t(polys) * 4, total, small);
    RecordReader counts(countBytes);
    shape(polygon, [&] {
        size_t at = 0;
        for (uint32_t k = 0; k < polys; ++k) {
            const uint32_t n = counts.u32(4 * k);
            // `at` never exceeds the point count, so the subtraction cannot wrap. For example,
            // counts {3, 0, 4} over 7 points draw points 0 to 2, skip the empty one, then draw
            // points 3 to 6.
            if (n > pts.size() - at)
                break; // the counts claim more points than the record holds
            if (n == 0)
                continue;
            cv_.moveTo(pts[at].x, pts[at].y);
            for (uint32_t i = 1; i < n; ++i)
                cv_.lineTo(pts[at + i].x, pts[at + i].y);
            if (polygon)
                closeFigure();
            at += n;
        }
    });
}

void Playback::polyDraw(const RecordReader& r, bool small)
{
    const uint32_t count = r.u32(24);
    const std::vector<PointD> pts = readPoints(r, 28, count, small);
    // The types, one byte per point, follow the points.
    std::span<const uint8_t> types = r.array(28 + uint64_t(count) * (small ? 4 : 8), count, 1);
    shape(false, [&] {
        if (!inPath_ || !cv_.hasCurrentPoint())
            cv_.moveTo(dc_.position.x, dc_.position.y);
        for (size_t i = 0; i < pts.size(); ++i) {
            const uint8_t t = types[i];
            // Bits 6 set mean a move, bit 4 alone means a Bézier, and anything else is a line. A
            // Bézier consumes three points, so the close flag is read from its last point. With
            // fewer than three points left, that point draws nothing.
            switch (t & 6) {
            case 6: cv_.moveTo(pts[i].x, pts[i].y); break; // PT_MOVETO
            case 4:                                                   // PT_BEZIERTO
                if (i + 2 < pts.size()) {
                    cv_.curveTo(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
                    i += 2;
                }
                break;
            default: cv_.lineTo(pts[i].x, pts[i].y); break; // PT_LINETO
            }
            if (types[i] & 1) // PT_CLOSEFIGURE
                cv_.closePath();
        }
    });
    if (!pts.empty())
        dc_.position = pts.back();
}

void Playback::lineTo(const RecordReader& r)
{
    const PointD to{double(r.i32(8)), double(r.i32(12))};
    // Lines only run together for this mix mode with a pen that is not null. Other cases go
    // through shape one line at a time.
    constexpr uint32_t kCopyPen = 13;
    if (!inPath_ && dc_.rop2 == kCopyPen && !dc_.pen->isNull()) {
        // One stroke for a run of lines: far less output than a stroke per line, and the same
        // picture with an opaque pen.
        if (linesPending_ && !sameLook(*linesPen_, *dc_.pen))
            flushLines();
        // A new run moves to the current position once, and later lines continue from the last
        // end. When the logical space is unusable, the line is left out and the next line starts
        // again with a move.
        if (!linesPending_) {
            linesPen_ = dc_.pen;
            prepare();
            cv_.newPath();
            linesPending_ = true;
            lineContinues_ = false;
        }
        if (useLogical()) {
            if (!lineContinues_)
                cv_.moveTo(dc_.position.x, dc_.position.y);
            cv_.lineTo(to.x, to.y);
            lineContinues_ = true;
        }
        // The position advances even when the line was left out.
        dc_.position = to;
        return;
    }
    shape(false, [&] {
        if (!inPath_ || !cv_.hasCurrentPoint())
            cv_.moveTo(dc_.position.x, dc_.position.y);
        cv_.lineTo(to.x, to.y);
    });
    dc_.position = to;
}

void Playback::flushLines()
{
    if (!linesPending_)
        return;
    linesPending_ = false;
    lineContinues_ = false;
    // The pen the run was built with is swapped in for the stroke, even if the context's pen has
    // changed since, and is swapped back at the end.
    std::swap(dc_.pen, linesPen_);
    strokeCurrent();
    cv_.newPath();
    // Pixels queued during the run are filled after the stroke as 1 by 1 device squares in the
    // pen's colour, so they land on top of the lines.
    if (!pendingPixels_.empty()) {
        useDevice();
        for (const PointD& p : pendingPixels_)
            cv_.rectangle(std::floor(p.x), std::floor(p.y), 1, 1);
        pendingPixels_.clear();
        setColour(dc_.pen->colour);
        cv_.fill();
    }
    std::swap(dc_.pen, linesPen_);
    linesPen_.reset();
}

void Playback::addArc(const RecordReader& r, int kind)
{
    RectL box = r.rectL(8);
    // The box is normalised, so reversed corners give the same shape.
    double l = std::min(box.left, box.right), rr = std::max(box.left, box.right);
    double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
    if (kind == EMR_RECTANGLE) {
        shape(true, [&] { cv_.rectangle(l, t, rr - l, b - t); });
        return;
    }
    if (kind == EMR_ROUNDRECT) {
        SizeL corner = r.sizeL(24);
        shape(true, [&] { roundRect(cv_, l, t, rr, b, corner.cx, corner.cy); });
        return;
    }
    const double cx = (l + rr) / 2, cy = (t + b) / 2, rx = (rr - l) / 2, ry = (b - t) / 2;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    if (kind == EMR_ELLIPSE) {
        shape(true, [&] {
            cv_.newSubPath();
            ellipseArc(cv_, cx, cy, rx, ry, 0, kTwoPi, false);
            closeFigure();
        });
        return;
    }
    // Start and end are radial points at offsets 24 to 36. Dividing by the radii maps them onto
    // the unit circle. For example, box 0..200 by 0..100 and point 200,50 give angle 0. The 1e-9
    // floor avoids division by zero.
    const PointD start{double(r.i32(24)), double(r.i32(28))}, end{double(r.i32(32)), double(r.i32(36))};
    auto angle = [&](PointD p) { return std::atan2((p.y - cy) / std::max(ry, 1e-9), (p.x - cx) / std::max(rx, 1e-9)); };
    double a1 = angle(start), a2 = angle(end);
    // Counter-clockwise as seen on the device: against the angle when y grows downwards there.
    bool negative = determinant(dc_.logicalToDevice(scale_)) > 0;
    if (dc_.clockwiseArcs)
        negative = !negative;
    // a2 is moved until it lies strictly past a1 in the drawing direction, so equal angles give a
    // full turn: a1 = a2 = 0, not negative, gives a2 = 2π.
    if (negative) {
        while (a2 >= a1) a2 -= kTwoPi;
    } else {
        while (a2 <= a1) a2 += kTwoPi;
    }
    // A pie starts at the centre, so the arc's start joins it and closing returns to it. A chord
    // closes from the end straight to the start. ARCTO draws a line from the current position to
    // the arc's start.
    shape(kind == EMR_CHORD || kind == EMR_PIE, [&] {
        if (kind == EMR_PIE) {
            cv_.moveTo(cx, cy);
        } else if (kind == EMR_ARCTO) {
            if (!inPath_ || !cv_.hasCurrentPoint())
                cv_.moveTo(dc_.position.x, dc_.position.y);
        } else {
            cv_.newSubPath();
        }
        ellipseArc(cv_, cx, cy, rx, ry, a1, a2, negative);
        if (kind == EMR_PIE || kind == EMR_CHORD)
            closeFigure();
    });
    if (kind == EMR_ARCTO)
        dc_.position = {cx + rx * std::cos(a2), cy + ry * std::sin(a2)};
}

void Playback::angleArc(const RecordReader& r)
{
    const PointD c{double(r.i32(8)), double(r.i32(12))};
    // The radius is unsigned and rejected above 1e9. Angles are in degrees, and the sweep is
    // clamped to ten turns either way.
    const double radius = r.u32(16);
    const double start = r.f32(20), sweep = r.f32(24);
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e9)
        return;
    constexpr double kDeg = std::numbers::pi / 180;
    // Angles count counter-clockwise with y growing downwards, so they turn negative here.
    const double a1 = -start * kDeg, a2 = -(start + std::clamp(sweep, -3600.0, 3600.0)) * kDeg;
    shape(false, [&] {
        if (!inPath_ || !cv_.hasCurrentPoint())
            cv_.moveTo(dc_.position.x, dc_.position.y);
        // For example, start 90 and sweep 90 give a1 = -π/2 and a2 = -π, drawn in the negative
        // direction because the sweep is positive.
        ellipseArc(cv_, c.x, c.y, radius, radius, a1, a2, sweep > 0);
    });
    dc_.position = {c.x + radius * std::cos(a2), c.y + radius * std::sin(a2)};
}

void Playback::setPixel(const RecordReader& r)
{
    // The point is mapped to device pixels at once, so pixels queued for a line run keep their
    // place even if the transform changes before the flush.
    const PointD p = toDevice({double(r.i32(8)), double(r.i32(12))});
    const uint32_t colour = r.u32(16);
    if (inPath_)
        return;
    // While lines are pending, the pixel is queued instead of drawn; flushLines paints it in the
    // pen's colour after the lines.
    if (linesPending_) {
        pendingPixels_.push_back(p); // same colour as the pending lines (see keepsLines)
        return;
    }
    prepare();
    useDevice();
    cv_.newPath();
    cv_.rectangle(std::floor(p.x), std::floor(p.y), 1, 1);
    setColour(colour);
    cv_.fill();
}

void Playback::pathRecord(uint32_t type, const RecordReader&)
{
    // Paths are copied under the identity matrix, so stored points stay in target coordinates
    // whatever the transform does later. `flat` asks for curves flattened into lines.
    auto copyPath = [&](bool flat) {
        cv_.identityMatrix();
        auto p = std::make_shared<const Path>(cv_.copyPath(flat));
        cv_.newPath();
        return p;
    };
    switch (type) {
    case EMR_BEGINPATH:
        inPath_ = true;
        pathWidened_ = false;
        path_.reset();
        cv_.newPath();
        return;
    case EMR_ENDPATH:
        if (inPath_) {
            inPath_ = false;
            path_ = copyPath(false);
        }
        return;
    case EMR_ABORTPATH:
        inPath_ = false;
        path_.reset();
        cv_.newPath();
        return;
    case EMR_CLOSEFIGURE:
        if (inPath_ && cv_.hasCurrentPoint())
            cv_.closePath();
        return;
    // Flattening replays the stored path and stores its flattened copy; it needs a closed bracket.
    case EMR_FLATTENPATH:
        if (path_ && !inPath_) {
            cv_.newPath();
            cv_.identityMatrix();
            cv_.appendPath(*path_);
            path_ = copyPath(true);
        }
        return;
    case EMR_WIDENPATH:
        // The outline of the stroke is not computed; filling a widened path strokes it instead.
        pathWidened_ = path_ != nullptr;
        return;
    default:
        break;
    }
    // FILLPATH, STROKEPATH, STROKEANDFILLPATH: an open bracket ends here.
    if (inPath_) {
        inPath_ = false;
        path_ = copyPath(false);
    }
    if (!path_)
        return;
    prepare();
    cv_.newPath();
    cv_.identityMatrix();
    cv_.appendPath(*path_);
    // A widened path is stroked with the pen in place of filling its outline.
    if (type == EMR_FILLPATH || type == EMR_STROKEANDFILLPATH) {
        if (pathWidened_)
            strokeCurrent();
        else
            fillCurrent();
    }
    if (type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH)
        strokeCurrent();
    cv_.newPath();
    // Painting consumes the path and clears the widened flag.
    path_.reset();
    pathWidened_ = false;
}

void Playback::gradientFill(const RecordReader& r)
{
    // Each vertex is 16 bytes: x and y as i32, then red, green and blue as u16 at offsets 8, 10
    // and 12. Triangles take three u32 indices (12 bytes); rectangles take two (8 bytes).
    const uint32_t nVertices = r.u32(24), nObjects = r.u32(28), mode = r.u32(32);
    RecordReader vertices(r.array(36, nVertices, 16));
    const uint64_t objectsAt = 36 + uint64_t(nVertices) * 16;
    const uint32_t objectSize = mode == 2 ? 12 : 8;
    RecordReader objects(r.array(objectsAt, nObjects, objectSize));
    if (inPath_)
        return;
    struct Vertex { double x, y, r, g, b; };
    auto vertex = [&](uint32_t i, Vertex& v) {
        if (i >= nVertices)
            return false;
        const size_t at = size_t(i) * 16;
        // 65280 (0xFF00) maps to 1.0, and higher values are clamped. For example, 0x8000 gives
        // about 0.502.
        v = {double(vertices.i32(at)), double(vertices.i32(at + 4)), vertices.u16(at + 8) / 65280.0,
             vertices.u16(at + 10) / 65280.0, vertices.u16(at + 12) / 65280.0};
        v.r = std::min(v.r, 1.0), v.g = std::min(v.g, 1.0), v.b = std::min(v.b, 1.0);
        return true;
    };
    prepare();
    if (!useLogical())
        return;
    for (uint32_t k = 0; k < nObjects; ++k) {
        const size_t at = size_t(k) * objectSize;
        cairo_pattern_t* p = nullptr;
        cv_.newPath();
        // A mesh patch with three sides is closed back to its start, so it fills the triangle with
        // the three corner colours blended. An index out of range skips the object.
        if (mode == 2) { // GRADIENT_FILL_TRIANGLE
            Vertex a, b, c;
            if (!vertex(objects.u32(at), a) || !vertex(objects.u32(at + 4), b) || !vertex(objects.u32(at + 8), c))
                continue;
            p = cairo_pattern_create_mesh();
            cairo_mesh_pattern_begin_patch(p);
            cairo_mesh_pattern_move_to(p, a.x, a.y);
            cairo_mesh_pattern_line_to(p, b.x, b.y);
            cairo_mesh_pattern_line_to(p, c.x, c.y);
            cairo_mesh_pattern_set_corner_color_rgb(p, 0, a.r, a.g, a.b);
            cairo_mesh_pattern_set_corner_color_rgb(p, 1, b.r, b.g, b.b);
            cairo_mesh_pattern_set_corner_color_rgb(p, 2, c.r, c.g, c.b);
            cairo_mesh_pattern_end_patch(p);
            cv_.moveTo(a.x, a.y);
            cv_.lineTo(b.x, b.y);
            cv_.lineTo(c.x, c.y);
            cv_.closePath();
        } else { // GRADIENT_FILL_RECT_H / _V
            Vertex a, b;
            if (!vertex(objects.u32(at), a) || !vertex(objects.u32(at + 4), b))
                continue;
            // Mode 1 runs the gradient down the y axis between the two vertices; any other mode
            // runs it along x. The rectangle spans the two vertices in either order.
            p = mode == 1 ? cairo_pattern_create_linear(0, a.y, 0, b.y) : cairo_pattern_create_linear(a.x, 0, b.x, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
            cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
            cv_.rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        }
        cv_.setSource(p);
        cairo_pattern_destroy(p);
        cv_.fill();
    }
}

} // namespace corvane::emf
