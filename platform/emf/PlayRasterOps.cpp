// Drawing through a raster operation: exactly, pixel by pixel, when the target is an image;
// through blend modes (see MixPlan) on targets that cannot be read back, such as PDF pages.

#include <algorithm>

#include "platform/emf/Playback.h"
#include "platform/emf/RasterOps.h"

namespace corvane::emf {

namespace {

// COLORREF (0x00BBGGRR) to the channel order of image pixels (0x00RRGGBB).
uint32_t pixelOf(uint32_t colorRef)
{
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

// The colour of a premultiplied ARGB32 pixel, 0x00RRGGBB.
uint32_t unpremultiply(uint32_t pixel)
{
    const uint32_t a = pixel >> 24;
    if (a == 0xFF)
        return pixel & 0xFFFFFF;
    if (a == 0)
        return 0;
    auto channel = [&](int shift) { return std::min(255u, (((pixel >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
    return channel(16) | channel(8) | channel(0);
}

uint32_t premultiply(uint32_t rgb, uint32_t a)
{
    if (a == 0xFF)
        return 0xFF000000u | rgb;
    auto channel = [&](int shift) { return ((((rgb >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

cairo_operator_t operatorOf(Blend blend)
{
    switch (blend) {
    case Blend::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case Blend::Darken: return CAIRO_OPERATOR_DARKEN;
    case Blend::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    default: return CAIRO_OPERATOR_OVER;
    }
}

// An image surface's pixels, read or written in place.
struct Pixels {
    cairo_surface_t* surface = nullptr;
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
    double offsetX = 0, offsetY = 0; // device offset: pixel = device point + offset

    explicit Pixels(cairo_surface_t* s) : surface(s)
    {
        if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
            return;
        const cairo_format_t format = cairo_image_surface_get_format(s);
        if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
            return;
        cairo_surface_flush(s);
        data = cairo_image_surface_get_data(s);
        width = cairo_image_surface_get_width(s);
        height = cairo_image_surface_get_height(s);
        stride = cairo_image_surface_get_stride(s);
        cairo_surface_get_device_offset(s, &offsetX, &offsetY);
        opaque = format == CAIRO_FORMAT_RGB24;
    }
    bool ok() const { return data != nullptr; }
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)); }
    bool opaque = false;
};

// A copy of a surface pattern whose colours are `change(colour)`, alpha kept; same matrix,
// extend and filter.
template <class Change>
std::shared_ptr<cairo_pattern_t> recoloured(cairo_pattern_t* pattern, Change&& change)
{
    cairo_surface_t* from = nullptr;
    if (cairo_pattern_get_surface(pattern, &from) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    Pixels in(from);
    if (!in.ok())
        return nullptr;
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, in.width, in.height);
    Pixels out(to);
    if (!out.ok()) {
        cairo_surface_destroy(to);
        return nullptr;
    }
    for (int y = 0; y < in.height; ++y) {
        const uint32_t* s = in.row(y);
        uint32_t* d = out.row(y);
        for (int x = 0; x < in.width; ++x) {
            const uint32_t a = in.opaque ? 0xFF : s[x] >> 24;
            d[x] = a ? premultiply(change(unpremultiply(s[x] | (in.opaque ? 0xFF000000u : 0))), a) : 0;
        }
    }
    cairo_surface_mark_dirty(to);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(to);
    cairo_surface_destroy(to);
    cairo_matrix_t m;
    cairo_pattern_get_matrix(pattern, &m);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, cairo_pattern_get_extend(pattern));
    cairo_pattern_set_filter(p, cairo_pattern_get_filter(pattern));
    return sharePattern(p);
}

} // namespace

std::shared_ptr<cairo_pattern_t> sharePattern(cairo_pattern_t* pattern)
{
    return std::shared_ptr<cairo_pattern_t>(pattern, [](cairo_pattern_t* p) { cairo_pattern_destroy(p); });
}

bool Playback::exactTarget() const
{
    return cv_.readableCairo() != nullptr;
}

void Playback::mix(uint8_t code, const Ink& pattern, const Ink* source, const std::function<void()>& cover)
{
    if (code == ropCode(DSTCOPY))
        return;
    if (ropUsesDestination(code) && exactTarget() && mixExact(code, pattern, source, cover))
        return;
    const MixPlan plan = mixPlan(code);
    const uint32_t p = pixelOf(pattern.colour);
    for (int i = 0; i < plan.count; ++i) {
        const MixStep& step = plan.steps[size_t(i)];
        uint8_t colourCode = 0;
        switch (step.colour) {
        case MixStep::Black: colourCode = 0x00; break;
        case MixStep::White: colourCode = 0xFF; break;
        case MixStep::X: colourCode = plan.xCode; break;
        case MixStep::NotX: colourCode = uint8_t(~plan.xCode); break;
        case MixStep::A: colourCode = plan.aCode; break;
        case MixStep::B: colourCode = plan.bCode; break;
        }
        // The step's colour from P and S: a bitmap's pixels, a brush's tiles or one colour.
        std::shared_ptr<cairo_pattern_t> made;
        cairo_pattern_t* use = nullptr;
        if (source && source->pattern && ropUsesSource(colourCode)) {
            use = source->pattern.get();
            if (colourCode != 0xCC)
                use = (made = recoloured(use, [&](uint32_t s) { return applyRop(colourCode, p, s, 0); })).get();
        } else if (pattern.pattern && ropUsesPattern(colourCode)) {
            use = pattern.pattern.get();
            if (colourCode != 0xF0)
                use = (made = recoloured(use, [&](uint32_t c) { return applyRop(colourCode, c, 0, 0); })).get();
        }
        if (use) {
            cv_.setSource(use);
        } else {
            const uint32_t s = source ? pixelOf(source->colour) : 0;
            const uint32_t c = applyRop(colourCode, p, s, 0);
            cv_.setSourceRgb(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        }
        cv_.setOperator(operatorOf(step.blend));
        cover();
    }
    cv_.setOperator(CAIRO_OPERATOR_OVER);
}

// The inks are drawn into layers of their own (groups under the same clip), which are then
// read back beside the target's pixels: each pixel a layer covers at least half takes the
// operation's result. Operations that read the page are defined on whole pixels; blending the
// edges would leave traces where a picture is drawn in several operations that cancel out.
bool Playback::mixExact(uint8_t code, const Ink& pattern, const Ink* source, const std::function<void()>& cover)
{
    cairo_t* cr = cv_.readableCairo();
    struct Layer {
        std::shared_ptr<cairo_pattern_t> group;
        Pixels pixels{nullptr};
    };
    auto drawLayer = [&](cairo_pattern_t* ink) {
        Layer layer;
        cairo_push_group(cr);
        cv_.setOperator(CAIRO_OPERATOR_OVER);
        if (ink)
            cv_.setSource(ink);
        else
            cv_.setSourceRgb(1, 1, 1);
        cover();
        layer.group = sharePattern(cairo_pop_group(cr));
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(layer.group.get(), &surface) == CAIRO_STATUS_SUCCESS)
            layer.pixels = Pixels(surface);
        return layer;
    };
    const bool usesSource = source && source->pattern && ropUsesSource(code);
    const bool usesPattern = pattern.pattern && ropUsesPattern(code);
    Layer s, p, covered;
    if (usesSource)
        s = drawLayer(source->pattern.get());
    if (usesPattern)
        p = drawLayer(pattern.pattern.get());
    const Layer* coverage = usesSource ? &s : usesPattern ? &p : nullptr;
    if (!coverage) {
        covered = drawLayer(nullptr);
        coverage = &covered;
    }
    if (!coverage->pixels.ok() || (usesSource && !s.pixels.ok()) || (usesPattern && !p.pixels.ok()))
        return false;

    Pixels target(cairo_get_target(cr));
    const uint32_t pColour = pixelOf(pattern.colour), sColour = source ? pixelOf(source->colour) : 0;
    auto at = [](const Layer& l, int tx, int ty) -> uint32_t {
        const int x = int(tx + l.pixels.offsetX), y = int(ty + l.pixels.offsetY);
        if (x < 0 || y < 0 || x >= l.pixels.width || y >= l.pixels.height)
            return 0;
        return l.pixels.row(y)[x];
    };
    const Pixels& c = coverage->pixels;
    for (int y = 0; y < c.height; ++y) {
        const int ty = int(y - c.offsetY + target.offsetY);
        if (ty < 0 || ty >= target.height)
            continue;
        const uint32_t* cover = c.row(y);
        uint32_t* out = target.row(ty);
        for (int x = 0; x < c.width; ++x) {
            const uint32_t a = cover[x] >> 24;
            const int tx = int(x - c.offsetX + target.offsetX);
            if (a < 0x80 || tx < 0 || tx >= target.width)
                continue; // pixels are in or out, as they are for GDI
            const int dx = int(tx - target.offsetX), dy = int(ty - target.offsetY);
            const uint32_t pv = usesPattern ? unpremultiply(at(p, dx, dy)) : pColour;
            const uint32_t sv = usesSource ? unpremultiply(at(s, dx, dy)) : sColour;
            const uint32_t dPixel = target.opaque ? out[tx] | 0xFF000000u : out[tx];
            // Under a pixel that is not opaque the page counts as white paper; what the operation
            // touches becomes opaque.
            uint32_t d = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                d |= (((dPixel >> shift) & 0xFF) + 0xFF - (dPixel >> 24)) << shift;
            out[tx] = 0xFF000000u | applyRop(code, pv, sv, d);
        }
    }
    cairo_surface_mark_dirty(target.surface);
    return true;
}

} // namespace corvane::emf
