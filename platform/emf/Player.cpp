/*
 * Sizes the page from a metafile header and plays its records onto a canvas through a Playback
 * object. The constructor builds base_, which maps the metafile's device units into the canvas,
 * and works out the thinnest line width and the "everything" rectangle. run() then walks the
 * records in order. dispatch() sends drawing records to the per-kind handlers and all other
 * records to state(), which updates dc_, the object table and the palette. Two pieces of deferred
 * state run through every call: a pending run of LINETO lines, flushed before any record that
 * would change how those lines look, and clipDirty_, which prepare() acts on before drawing.
 */
#include "platform/emf/Player.h"

#include <algorithm>
#include <cmath>

#include "platform/emf/CairoCanvas.h"
#include "platform/emf/Playback.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

// Cap on the SAVEDC stack; saves beyond it are dropped, so a later relative RESTOREDC counts back
// from the capped top.
constexpr size_t kMaxSavedDcs = 4096;

// Frame width and height in 0.01 mm; the bounds stand in for an empty frame. Both rectangles are
// inclusive, so a page 21590 units wide has a frame from 0 to 21589.
void frameSize(const EmfHeader& h, double& left, double& top, double& width, double& height)
{
    left = h.frame.left;
    top = h.frame.top;
    // The frame is used only when both its sides are positive. For example, left 0 and right 21589
    // give a width of 21590.
    if (h.frame.right > h.frame.left && h.frame.bottom > h.frame.top) {
        width = double(h.frame.right) - h.frame.left + 1;
        height = double(h.frame.bottom) - h.frame.top + 1;
        return;
    }
    // Bounds are in device pixels, and dividing by pixels per mm then multiplying by 100 gives
    // 0.01 mm. For example, bounds 0..95 at 3.78 px/mm give 96 * 100 / 3.78 ≈ 2540, which is 25.4
    // mm.
    const DeviceScale s = DeviceScale::of(h);
    left = h.bounds.left * 100.0 / s.pxPerMmX;
    top = h.bounds.top * 100.0 / s.pxPerMmY;
    width = (double(h.bounds.right) - h.bounds.left + 1) * 100.0 / s.pxPerMmX;
    height = (double(h.bounds.bottom) - h.bounds.top + 1) * 100.0 / s.pxPerMmY;
    if (width <= 0 || height <= 0)
        width = height = 100; // 1 mm: nothing sensible to show
}

} // namespace

PageSize pageSize(const EmfHeader& header)
{
    double left, top, width, height;
    frameSize(header, left, top, width, height);
    // 72 points per inch over 2540 hundredths of a mm per inch. A width of 21590 gives 612 pt.
    constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
    return {width * kPointsPerHundredthMm, height * kPointsPerHundredthMm};
}

PlayReport play(const Metafile& metafile, cairo_t* cr, const PlayOptions& options)
{
    // Wraps the raw cairo context so the same playback path serves both overloads.
    CairoCanvas canvas(cr);
    return play(metafile, canvas, options);
}

PlayReport play(const Metafile& metafile, Canvas& canvas, const PlayOptions& options)
{
    Playback playback(metafile, canvas, options);
    return playback.run();
}

Playback::Playback(const Metafile& metafile, Canvas& canvas, const PlayOptions& options)
    : metafile_(metafile), cv_(canvas), options_(options), scale_(DeviceScale::of(metafile.header())),
      objects_(metafile.header().handles)
{
    const EmfHeader& h = metafile.header();
    double left, top, width, height;
    frameSize(h, left, top, width, height);
    // Without a target size, the page is drawn at its natural size in points.
    if (options_.width <= 0 || options_.height <= 0) {
        PageSize page = pageSize(h);
        options_.width = page.width;
        options_.height = page.height;
    }
    const cairo_matrix_t ctm = cv_.matrix();
    cairo_matrix_t m;
    // Read bottom-up, a device-unit point is scaled to 0.01 mm, shifted so the frame's top-left
    // corner is the origin, scaled to the target size, and moved to (x, y). The product with the
    // caller's matrix then lands it in the context's original space.
    cairo_matrix_init_translate(&m, options_.x, options_.y);
    cairo_matrix_scale(&m, options_.width / width, options_.height / height);
    cairo_matrix_translate(&m, -left, -top);
    cairo_matrix_scale(&m, 100.0 / scale_.pxPerMmX, 100.0 / scale_.pxPerMmY);
    cairo_matrix_multiply(&base_, &m, &ctm);
    // If usableMatrix rejects the result, the identity is used instead, so drawing still has a
    // valid matrix.
    if (!usableMatrix(base_))
        cairo_matrix_init_identity(&base_);
    // The square root of |det| is the mean scale from device units to user space. It converts the
    // hairline to device units, never below 1: a scale of 0.5 with hairline 2 gives 4, and with
    // hairline 0.25 it gives 0.5, raised to 1.
    const double userPerDevice = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    if (userPerDevice > 0 && options_.hairline > 0)
        minDeviceWidth_ = std::max(1.0, options_.hairline / userPerDevice);

    // Three frames in every direction around the frame count as "everything".
    const double dl = left * scale_.pxPerMmX / 100, dt = top * scale_.pxPerMmY / 100;
    const double dw = width * scale_.pxPerMmX / 100, dh = height * scale_.pxPerMmY / 100;
    constexpr double kLimit = 1 << 22;
    // The rectangle runs from three frames before the frame to three after it, seven frames wide.
    // A frame from 0 to 1000 gives x from -3000 to 4000. The clamp to ±2^22 keeps the int
    // conversion in range.
    const double x0 = std::clamp(dl - 3 * dw, -kLimit, kLimit), y0 = std::clamp(dt - 3 * dh, -kLimit, kLimit);
    const double x1 = std::clamp(dl + 4 * dw, -kLimit, kLimit), y1 = std::clamp(dt + 4 * dh, -kLimit, kLimit);
    // A size of at least 1 keeps the rectangle non-empty even when both clamped edges meet.
    universe_ = {int(x0), int(y0), std::max(1, int(x1 - x0)), std::max(1, int(y1 - y0))};
}

PlayReport Playback::run()
{
    // Restores the caller's context state however the loop ends.
    CanvasSave outer(cv_);
    if (options_.whiteBackground) {
        cv_.setSourceRgb(1, 1, 1);
        cv_.rectangle(options_.x, options_.y, options_.width, options_.height);
        cv_.fill();
    }
    // Even-odd is the starting fill rule for everything drawn below.
    cv_.setFillRule(CAIRO_FILL_RULE_EVEN_ODD);
    {
        // The clip of the device context lives in this level; prepare() replaces it.
        CanvasSave clipLevel(cv_);
        const std::vector<EmfRecord>& records = metafile_.records();
        // current_ is a member so that handlers know which record is playing. A handler that also
        // drew the following records sets skip_, and those records are counted but not dispatched.
        for (current_ = 0; current_ < records.size(); ++current_) {
            const EmfRecord& record = records[current_];
            ++report_.records;
            if (skip_ > 0) {
                --skip_;
                continue;
            }
            // Only EmfError is caught: the damaged record is counted, play goes on with the next
            // one, and only the first message is kept. Here records - 1 equals current_.
            try {
                dispatch(record.type, RecordReader(record));
            } catch (const EmfError& e) {
                ++report_.damaged;
                if (report_.firstDamage.empty())
                    report_.firstDamage = "record " + std::to_string(report_.records - 1) + " (type " +
                                          std::to_string(record.type) + "): " + e.what();
            }
            // Once the canvas is in an error state nothing further can draw, so play stops.
            if (cv_.status() != CAIRO_STATUS_SUCCESS)
                break;
            // Records after EOF are ignored.
            if (record.type == EMR_EOF)
                break;
        }
        // A trailing run of LINETO lines has no later record to flush it. It is stroked here,
        // still inside the clip level, so it is clipped like the rest.
        flushLines();
        // Drops any path left open by an unfinished BEGINPATH bracket.
        cv_.newPath();
    }
    // Damage found while the metafile was parsed counts once. It is added after the records, so a
    // record's message is the one kept as firstDamage.
    if (!metafile_.damage().empty()) {
        ++report_.damaged;
        if (report_.firstDamage.empty())
            report_.firstDamage = metafile_.damage();
    }
    report_.status = cv_.status();
    return report_;
}

void Playback::dispatch(uint32_t type, const RecordReader& r)
{
    // Pending lines are stroked before a record that could change their look acts. keepsLines is
    // only consulted while lines are pending.
    if (linesPending_ && !keepsLines(type, r))
        flushLines();
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT: // EMF+ and application data; the plain records that follow draw the page
        return;
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO: case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
        return poly(type, r);
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
        return polyPoly(type, r);
    case EMR_POLYDRAW: return polyDraw(r, false);
    case EMR_POLYDRAW16: return polyDraw(r, true);
    case EMR_LINETO: return lineTo(r);
    case EMR_RECTANGLE: case EMR_ELLIPSE: case EMR_ROUNDRECT:
        // The record type itself is passed as the kind of shape addArc builds.
        return addArc(r, int(type));
    case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE:
        return addArc(r, int(type));
    case EMR_ANGLEARC: return angleArc(r);
    case EMR_SETPIXELV: return setPixel(r);
    case EMR_GRADIENTFILL: return gradientFill(r);
    case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE: case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH: case EMR_FLATTENPATH: case EMR_WIDENPATH:
    case EMR_ABORTPATH:
        return pathRecord(type, r);
    // The clip mode is the first field after the 8-byte record header.
    case EMR_SELECTCLIPPATH: return selectClipPath(r.u32(8));
    case EMR_EXTTEXTOUTW: return extTextOut(r, true);
    case EMR_EXTTEXTOUTA: return extTextOut(r, false);
    case EMR_POLYTEXTOUTW: return polyTextOut(r, true);
    case EMR_POLYTEXTOUTA: return polyTextOut(r, false);
    case EMR_SMALLTEXTOUT: return smallTextOut(r);
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
    case EMR_STRETCHDIBITS:
        return blit(type, r);
    case EMR_SETDIBITSTODEVICE: return setDiBitsToDevice(r);
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: case EMR_EXTSELECTCLIPRGN:
    case EMR_OFFSETCLIPRGN: case EMR_SETMETARGN:
        return clipRecord(type, r);
    case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN:
        return regionRecord(type, r);
    default:
        return state(type, r);
    }
}

// Records that leave a pending run of lines looking the same: they only manage objects, select
// a pen (the lines keep theirs), or change state that solid lines do not use.
bool Playback::keepsLines(uint32_t type, const RecordReader& r) const
{
    switch (type) {
    case EMR_LINETO: case EMR_MOVETOEX: case EMR_SAVEDC: case EMR_GDICOMMENT:
    case EMR_CREATEPEN: case EMR_EXTCREATEPEN: case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEPALETTE: case EMR_DELETEOBJECT: case EMR_SETTEXTCOLOR: case EMR_SETTEXTALIGN:
    case EMR_SETPOLYFILLMODE: case EMR_SETSTRETCHBLTMODE:
        return true;
    case EMR_SETBKCOLOR:
    case EMR_SETBKMODE:
        // Solid lines ignore the background colour and mode, so these records keep the run only
        // for a solid pen.
        return linesPen_->kind() == PS_SOLID; // only dashed pens show the background
    case EMR_SELECTOBJECT:
        return true; // a different pen is noticed when the next line comes
    case EMR_SETPIXELV:
        // A pixel in the pen's colour can wait for the lines: drawn in either order it looks the same.
        return r.has(16, 4) && r.u32(16) == linesPen_->colour;
    default:
        return false;
    }
}

void Playback::state(uint32_t type, const RecordReader& r)
{
    switch (type) {
    // Each field sits after the 8-byte type-and-size header that every record begins with.
    case EMR_SETWINDOWEXTEX: dc_.windowExt = {double(r.i32(8)), double(r.i32(12))}; break;
    case EMR_SETWINDOWORGEX: dc_.windowOrg = {double(r.i32(8)), double(r.i32(12))}; break;
    case EMR_SETVIEWPORTEXTEX: dc_.viewportExt = {double(r.i32(8)), double(r.i32(12))}; break;
    case EMR_SETVIEWPORTORGEX: dc_.viewportOrg = {double(r.i32(8)), double(r.i32(12))}; break;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        const int32_t xNum = r.i32(8), xDen = r.i32(12), yNum = r.i32(16), yDen = r.i32(20);
        // Scaling is skipped for a zero denominator and in any map mode other than isotropic or
        // anisotropic.
        if (xDen == 0 || yDen == 0 || (dc_.mapMode != MM_ISOTROPIC && dc_.mapMode != MM_ANISOTROPIC))
            break;
        PointD& ext = type == EMR_SCALEVIEWPORTEXTEX ? dc_.viewportExt : dc_.windowExt;
        PointD scaled{ext.x * xNum / xDen, ext.y * yNum / yDen};
        // A zero result would make the mapping degenerate, so the old extent stays. For example,
        // an extent of 1000 scaled by 1/2 becomes 500, but scaled by 0/1 it stays 1000.
        if (scaled.x != 0 && scaled.y != 0)
            ext = scaled;
        break;
    }
    case EMR_SETBRUSHORGEX: dc_.brushOrg = {double(r.i32(8)), double(r.i32(12))}; break;
    case EMR_SETMAPMODE: dc_.setMapMode(r.u32(8)); break;
    case EMR_SETBKMODE: dc_.bkMode = r.u32(8); break;
    case EMR_SETPOLYFILLMODE: dc_.polyFillMode = r.u32(8); break;
    case EMR_SETROP2: dc_.rop2 = r.u32(8); break;
    case EMR_SETSTRETCHBLTMODE: dc_.stretchMode = r.u32(8); break;
    case EMR_SETTEXTALIGN: dc_.textAlign = r.u32(8); break;
    case EMR_SETTEXTCOLOR: dc_.textColour = r.u32(8); break;
    case EMR_SETBKCOLOR: dc_.bkColour = r.u32(8); break;
    // Only the value 2 (clockwise) sets the flag; every other value means counter-clockwise.
    case EMR_SETARCDIRECTION: dc_.clockwiseArcs = r.u32(8) == 2; break;
    case EMR_SETMITERLIMIT: {
        // Written as an integer by most producers and as a float by some.
        uint32_t raw = r.u32(8);
        // A float of 1 or more has a bit pattern of at least 0x3F800000, so large raw values are
        // read as floats. For example, 0x41200000 is read as 10.0, while a raw 10 stays 10.
        double v = raw < 0x10000 ? double(raw) : double(r.f32(8));
        if (std::isfinite(v) && v >= 1 && v < 1e4)
            dc_.miterLimit = v;
        break;
    }
    case EMR_MOVETOEX:
        dc_.position = {double(r.i32(8)), double(r.i32(12))};
        // A move breaks the pending line run, so the next LINETO starts a new figure.
        lineContinues_ = false;
        // Inside a path bracket the move also becomes part of the path, in logical units.
        if (inPath_ && useLogical())
            cv_.moveTo(dc_.position.x, dc_.position.y);
        break;
    case EMR_SAVEDC: saveDc(); break;
    case EMR_RESTOREDC: restoreDc(r.i32(8)); break;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        cairo_matrix_t x;
        cairo_matrix_init(&x, r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        // SETWORLDTRANSFORM carries no mode field and is handled as MWT_SET.
        uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.u32(32);
        cairo_matrix_t next = dc_.world;
        switch (mode) {
        case 1: cairo_matrix_init_identity(&next); break;               // MWT_IDENTITY
        // cairo applies its second argument after its first, so x acts before the current world
        // transform.
        case 2: cairo_matrix_multiply(&next, &x, &dc_.world); break;    // MWT_LEFTMULTIPLY
        case 3: cairo_matrix_multiply(&next, &dc_.world, &x); break;    // MWT_RIGHTMULTIPLY
        case 4: next = x; break;                                        // MWT_SET
        default: break;
        }
        // A transform that usableMatrix rejects, and any unknown mode, leave the world transform
        // as it was.
        if (usableMatrix(next))
            dc_.world = next;
        break;
    }
    case EMR_SELECTOBJECT: {
        // A handle missing from the table leaves the selection unchanged.
        const GdiObject* o = objects_.get(r.u32(8));
        if (!o)
            break;
        // Each created object fills just one of the four slots, so selecting it replaces only that
        // kind.
        if (o->pen) dc_.pen = o->pen;
        if (o->brush) dc_.brush = o->brush;
        if (o->font) dc_.font = o->font;
        break;
    }
    case EMR_SELECTPALETTE: {
        const GdiObject* o = objects_.get(r.u32(8));
        if (o && o->palette)
            palette_ = o->palette;
        break;
    }
    case EMR_DELETEOBJECT: objects_.remove(r.u32(8)); break;
    // Each create record stores its object at the record's handle, with the other three slots
    // null.
    case EMR_CREATEPEN: objects_.set(r.u32(8), {std::make_shared<Pen>(readPen(r)), nullptr, nullptr, nullptr}); break;
    case EMR_EXTCREATEPEN: objects_.set(r.u32(8), {std::make_shared<Pen>(readExtPen(r)), nullptr, nullptr, nullptr}); break;
    case EMR_CREATEBRUSHINDIRECT: objects_.set(r.u32(8), {nullptr, std::make_shared<Brush>(readBrush(r)), nullptr, nullptr}); break;
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
        objects_.set(r.u32(8), {nullptr, std::make_shared<Brush>(readDibBrush(r, type == EMR_CREATEMONOBRUSH)), nullptr, nullptr});
        break;
    case EMR_EXTCREATEFONTINDIRECTW: objects_.set(r.u32(8), {nullptr, nullptr, std::make_shared<Font>(readFont(r)), nullptr}); break;
    case EMR_CREATEPALETTE: objects_.set(r.u32(8), {nullptr, nullptr, nullptr, std::make_shared<Palette>(readPalette(r))}); break;
    case EMR_SETMAPPERFLAGS: case EMR_REALIZEPALETTE: case EMR_SETPALETTEENTRIES: case EMR_RESIZEPALETTE:
    case EMR_SETICMMODE: case EMR_SETLAYOUT: case EMR_SETCOLORADJUSTMENT: case EMR_SETCOLORSPACE:
    case EMR_CREATECOLORSPACE: case EMR_CREATECOLORSPACEW: case EMR_DELETECOLORSPACE:
    case EMR_SETTEXTJUSTIFICATION: case EMR_SETLINKEDUFIS: case EMR_FORCEUFIMAPPING:
    case EMR_SETICMPROFILEA: case EMR_SETICMPROFILEW: case EMR_COLORCORRECTPALETTE:
    case EMR_COLORMATCHTOTARGETW: case EMR_PIXELFORMAT:
        break; // no effect on a page drawn in RGB
    default:
        // Types not handled by dispatch or here are counted, not treated as damage.
        ++report_.unknown;
        break;
    }
}

// --- transforms -----------------------------------------------------------------------------------

cairo_matrix_t Playback::logicalMatrix() const
{
    // Logical units to metafile device units, then base_ into the canvas.
    cairo_matrix_t l = dc_.logicalToDevice(scale_), out;
    cairo_matrix_multiply(&out, &l, &base_);
    return out;
}

bool Playback::useLogical()
{
    cairo_matrix_t m = logicalMatrix();
    // On a degenerate mapping the canvas matrix is left untouched and the caller draws nothing.
    if (!usableMatrix(m))
        return false;
    cv_.setMatrix(m);
    return true;
}

PointD Playback::toDevice(PointD p) const
{
    // Only the logical-to-device part is applied, so results are in metafile device units, the
    // space of clips and universe_.
    cairo_matrix_t m = dc_.logicalToDevice(scale_);
    cairo_matrix_transform_point(&m, &p.x, &p.y);
    return p;
}

cairo_rectangle_int_t Playback::deviceRect(double l, double t, double r, double b) const
{
    // All four corners are mapped because a world transform may rotate the rectangle, and the
    // bounding box of the four is returned.
    PointD a = toDevice({l, t}), c = toDevice({r, b}), d = toDevice({l, b}), e = toDevice({r, t});
    // Rounds half up and clamps to ±2^28 so the int conversions stay in range. For example, 0.4
    // becomes 0 and 0.5 becomes 1.
    auto lo = [](double v) { return std::clamp(std::floor(v + 0.5), -double(1 << 28), double(1 << 28)); };
    double x0 = lo(std::min({a.x, c.x, d.x, e.x})), x1 = lo(std::max({a.x, c.x, d.x, e.x}));
    double y0 = lo(std::min({a.y, c.y, d.y, e.y})), y1 = lo(std::max({a.y, c.y, d.y, e.y}));
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

void Playback::prepare()
{
    if (!clipDirty_)
        return;
    // Pops the clip level opened in run() and pushes a fresh one, so the new clip replaces the old
    // one instead of intersecting it.
    cv_.restore();
    cv_.save();
    useDevice();
    // Both regions are applied in device units, so the matrix is set to base_ first.
    dc_.meta.apply(cv_);
    dc_.clip.apply(cv_);
    cv_.newPath();
    clipDirty_ = false;
}

void Playback::saveDc()
{
    // Past the cap, SAVEDC does nothing, and later restores see fewer levels.
    if (saved_.size() < kMaxSavedDcs)
        saved_.push_back(dc_);
}

void Playback::restoreDc(int32_t which)
{
    // Negative: that many levels back from the newest; positive: the n-th saved state.
    int64_t index = which < 0 ? int64_t(saved_.size()) + which : int64_t(which) - 1;
    if (which == 0 || index < 0 || index >= int64_t(saved_.size()))
        return;
    dc_ = std::move(saved_[size_t(index)]);
    // The restored state and every newer one are removed from the stack.
    saved_.resize(size_t(index));
    // The restored state may carry a different clip, so the next drawing applies it again.
    clipDirty_ = true;
}

} // namespace corvane::emf
