// Clip rectangles, clip regions, clip paths and the meta region; and the records that paint
// regions (fill, frame, paint, invert).

#include <algorithm>
#include <cmath>

#include "platform/emf/Playback.h"
#include "platform/emf/RasterOps.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

using Rects = std::vector<cairo_rectangle_int_t>;

// The rectangles of region data (a 32-byte header, then the rectangles), right and bottom
// exclusive. Rectangles the header declares but the bytes do not hold make the record damaged.
Rects readRegion(const RecordReader& r, uint64_t at, uint32_t size)
{
    // Region data starts with a 32-byte header whose rectangle count sits at offset 8. The
    // rectangles follow at offset 32, 16 bytes each: left, top, right, bottom.
    RecordReader data = r.sub(at, size);
    const uint32_t count = data.u32(8);
    RecordReader rects(data.array(32, count, 16));
    Rects out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        RectL rc = rects.rectL(16 * size_t(i));
        // Widths and heights are computed in 64 bits so that right minus left cannot overflow. For
        // example, left -2^31 and right 2^31-1 give 2^32-1, which is above INT32_MAX and is
        // dropped. Empty or inverted rectangles are dropped too, so the result can hold fewer than
        // `count` rectangles.
        int64_t w = int64_t(rc.right) - rc.left, h = int64_t(rc.bottom) - rc.top;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
            continue;
        out.push_back({rc.left, rc.top, int(w), int(h)});
    }
    return out;
}

// Lets unique_ptr destroy cairo regions on every return path of frameOf.
struct RegionDeleter {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using RegionPtr = std::unique_ptr<cairo_region_t, RegionDeleter>;

// The border of a region `w` wide and `h` high, inside its edges.
RegionPtr frameOf(const Rects& rects, int w, int h)
{
    // `inner` keeps only the points whose copies shifted w left, w right, h up and h down all stay
    // in the region. Subtracting it leaves a band w wide on the left and right edges and h wide on
    // the top and bottom edges. For example, a 10 by 10 square at 0,0 with w = h = 2 gives inner
    // [2,8) by [2,8), so the frame is a 2-pixel ring.
    RegionPtr region(cairo_region_create_rectangles(rects.data(), int(rects.size())));
    RegionPtr inner(cairo_region_copy(region.get()));
    const int shifts[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
    for (const auto& s : shifts) {
        RegionPtr moved(cairo_region_copy(region.get()));
        cairo_region_translate(moved.get(), s[0], s[1]);
        cairo_region_intersect(inner.get(), moved.get());
    }
    cairo_region_subtract(region.get(), inner.get());
    return region;
}

} // namespace

// Each handled record changes dc_.clip in device pixels and marks the clip dirty at the end.
// Unknown types return before the clip is marked dirty.
void Playback::clipRecord(uint32_t type, const RecordReader& r)
{
    switch (type) {
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
        RectL rc = r.rectL(8);
        cairo_rectangle_int_t d = deviceRect(rc.left, rc.top, rc.right, rc.bottom);
        if (type == EMR_INTERSECTCLIPRECT)
            dc_.clip.intersect(d);
        else
            dc_.clip.exclude(d, universe_);
        break;
    }
    case EMR_EXTSELECTCLIPRGN: {
        // The region data size is at offset 8 and the mode at 12; the region data itself starts at
        // 16. An invalid mode leaves the clip untouched and not dirty.
        const uint32_t size = r.u32(8), mode = r.u32(12);
        if (mode < RGN_AND || mode > RGN_COPY)
            return;
        if (mode == RGN_COPY && size < 32)
            dc_.clip.reset(); // no region: clipping off
        else
            dc_.clip.combine(readRegion(r, 16, size), mode, universe_);
        break;
    }
    case EMR_OFFSETCLIPRGN: {
        // The offset is given in logical units and mapped as a distance, so the translation part
        // is ignored. It is clamped to ±1e9 before rounding so that the int conversion stays in
        // range.
        const cairo_matrix_t m = dc_.logicalToDevice(scale_);
        double dx = r.i32(8), dy = r.i32(12);
        cairo_matrix_transform_distance(&m, &dx, &dy);
        dc_.clip.offset(int(std::lround(std::clamp(dx, -1e9, 1e9))), int(std::lround(std::clamp(dy, -1e9, 1e9))));
        break;
    }
    // The current clip is folded into the meta region, and the clip itself is cleared.
    case EMR_SETMETARGN:
        dc_.meta.intersect(dc_.clip);
        dc_.clip.reset();
        break;
    default:
        return;
    }
    clipDirty_ = true;
}

// A path is needed that was closed by ENDPATH and not yet consumed. The fill rule is taken from
// polyFillMode now, not when the clip is later applied. The path is consumed afterwards.
void Playback::selectClipPath(uint32_t mode)
{
    if (inPath_ || !path_ || mode < RGN_AND || mode > RGN_COPY)
        return;
    auto clip = std::make_shared<ClipPath>();
    clip->rule = dc_.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    clip->path = *path_;
    cv_.newPath();
    cv_.identityMatrix();
    cv_.appendPath(*path_);
    useDevice();
    double x1, y1, x2, y2;
    cv_.pathExtents(x1, y1, x2, y2);
    cv_.newPath();
    auto clampInt = [](double v) { return int(std::clamp(v, -double(1 << 28), double(1 << 28))); };
    // The box is rounded outwards. For example, x1 = 2.3 and x2 = 7.6 give x = 2 and width
    // ceil(5.6) = 6, covering 2 to 8. Values are clamped to ±2^28.
    clip->deviceBox = {clampInt(std::floor(x1)), clampInt(std::floor(y1)), clampInt(std::ceil(x2 - std::floor(x1))),
                       clampInt(std::ceil(y2 - std::floor(y1)))};
    dc_.clip.combine(std::move(clip), mode, universe_);
    path_.reset();
    clipDirty_ = true;
}

// The region data size is at offset 24. FILLRGN and FRAMERGN take a brush from the object table at
// offset 28, PAINTRGN uses the current brush, and INVERTRGN uses no brush.
void Playback::regionRecord(uint32_t type, const RecordReader& r)
{
    const uint32_t size = r.u32(24);
    std::shared_ptr<const Brush> brush = dc_.brush;
    Rects rects;
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
        const GdiObject* o = objects_.get(r.u32(28));
        if (!o || !o->brush)
            return;
        brush = o->brush;
    }
    if (type == EMR_FRAMERGN) {
        // The frame width and height sit before the region data. They are clamped to at least 1
        // pixel and at most 2^20.
        const int w = std::clamp(r.i32(32), 1, 1 << 20), h = std::clamp(r.i32(36), 1, 1 << 20);
        RegionPtr frame = frameOf(readRegion(r, 40, size), w, h);
        const int n = cairo_region_num_rectangles(frame.get());
        rects.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            cairo_region_get_rectangle(frame.get(), i, &rects[size_t(i)]);
    } else {
        rects = readRegion(r, type == EMR_FILLRGN ? 32 : 28, size);
    }
    // The region is decoded even inside a path bracket, but nothing is drawn there or for an empty
    // region.
    if (inPath_ || rects.empty())
        return;
    prepare();
    cv_.newPath();
    if (!useLogical())
        return;
    for (const auto& rc : rects)
        cv_.rectangle(rc.x, rc.y, rc.width, rc.height);
    if (type == EMR_INVERTRGN) {
        useDevice();
        mix(ropCode(DSTINVERT), Ink{}, nullptr, [&] { cv_.fill(true); });
        cv_.newPath();
        return;
    }
    // The record's brush is swapped into the context so that fillCurrent uses it. WINDING keeps
    // overlapping region rectangles filled instead of cancelling under even-odd. Both settings are
    // restored in reverse order.
    std::swap(dc_.brush, brush);
    const uint32_t fillMode = dc_.polyFillMode;
    dc_.polyFillMode = WINDING;
    fillCurrent();
    dc_.polyFillMode = fillMode;
    std::swap(dc_.brush, brush);
    cv_.newPath();
}

} // namespace corvane::emf
