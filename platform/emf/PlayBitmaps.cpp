// Bitmap records: blits with and without a source bitmap, stretched bitmaps, alpha blending and
// transparent colours. Raster operations beyond plain copies are approximated with blend modes.

#include <algorithm>
#include <cmath>

#include "platform/emf/CairoGuard.h"
#include "platform/emf/Dib.h"
#include "platform/emf/Playback.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

enum Rop3 : uint32_t {
    SRCCOPY = 0xCC0020, SRCPAINT = 0xEE0086, SRCAND = 0x8800C6, SRCINVERT = 0x660046,
    NOTSRCCOPY = 0x330008, PATCOPY = 0xF00021, PATINVERT = 0x5A0049, DSTINVERT = 0x550009,
    BLACKNESS = 0x000042, WHITENESS = 0xFF0062, DSTCOPY = 0xAA0029, PATPAINT = 0xFB0A09,
};

// Whether a raster operation reads the source bitmap (its source and destination terms).
bool usesSource(uint32_t rop)
{
    const uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Applies `change` to every pixel (premultiplied ARGB32) of an image surface.
template <class Change>
void changePixels(cairo_surface_t* s, Change&& change)
{
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            change(row[x]);
    }
    cairo_surface_mark_dirty(s);
}

void invert(cairo_surface_t* s)
{
    changePixels(s, [](uint32_t& pixel) {
        if (pixel >> 24 == 0xFF)
            pixel ^= 0x00FFFFFF;
    });
}

// Pixels of `colour` (a COLORREF) become transparent.
void keyOut(cairo_surface_t* s, uint32_t colour)
{
    const uint32_t key = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    changePixels(s, [key](uint32_t& pixel) {
        if (pixel == key)
            pixel = 0;
    });
}

// Pixels where the monochrome `mask` is black become transparent.
void applyMask(cairo_surface_t* s, cairo_surface_t* mask, int mx, int my)
{
    cairo_surface_flush(s);
    cairo_surface_flush(mask);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
    const int stride = cairo_image_surface_get_stride(s), mstride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(s);
    const unsigned char* mdata = cairo_image_surface_get_data(mask);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        const int yy = y + my;
        for (int x = 0; x < w; ++x) {
            const int xx = x + mx;
            bool keep = yy >= 0 && yy < mh && xx >= 0 && xx < mw &&
                        (reinterpret_cast<const uint32_t*>(mdata + size_t(yy) * mstride)[xx] & 0xFFFFFF) != 0;
            if (!keep)
                row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(s);
}

} // namespace

void Playback::patBlt(double x, double y, double w, double h, uint32_t rop)
{
    if (inPath_ || rop == DSTCOPY)
        return;
    prepare();
    cairo_new_path(cr_);
    if (!useLogical())
        return;
    cairo_rectangle(cr_, x, y, w, h);
    useDevice();
    switch (rop) {
    case BLACKNESS: cairo_set_source_rgb(cr_, 0, 0, 0); break;
    case WHITENESS: cairo_set_source_rgb(cr_, 1, 1, 1); break;
    case DSTINVERT:
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
    default: {
        if (!dc_.brush || !setBrushSource(*dc_.brush)) {
            cairo_new_path(cr_);
            return;
        }
        if (rop == PATINVERT)
            cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
    }
    }
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void Playback::drawDib(const Dib& dib, double sx, double sy, double sw, double sh, double dx, double dy,
                       double dw, double dh, uint32_t rop, double alpha)
{
    if (!dib.surface || inPath_ || sw == 0 || sh == 0 || dw == 0 || dh == 0 || rop == DSTCOPY)
        return;
    prepare();
    cairo_new_path(cr_);
    if (!useLogical())
        return;
    cairo_matrix_t toSource;
    cairo_matrix_init_translate(&toSource, sx, sy);
    cairo_matrix_scale(&toSource, sw / dw, sh / dh);
    cairo_matrix_translate(&toSource, -dx, -dy);
    if (!usableMatrix(toSource))
        return;
    if (rop == NOTSRCCOPY)
        invert(dib.surface.get());
    cairo_pattern_t* p = cairo_pattern_create_for_surface(dib.surface.get());
    cairo_pattern_set_matrix(p, &toSource);
    // Whole-pixel enlargements keep their hard edges; anything else is smoothed.
    const bool enlarged = std::fabs(dw / sw) >= 2 && std::fabs(dh / sh) >= 2;
    cairo_pattern_set_filter(p, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    const bool inside = sx >= 0 && sy >= 0 && sx + sw <= dib.width && sy + sh <= dib.height;
    const bool raster = cairo_surface_get_type(cairo_get_target(cr_)) == CAIRO_SURFACE_TYPE_IMAGE;
    if (inside && raster)
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD); // no faded edges from the filter
    CairoSave local(cr_);
    cairo_rectangle(cr_, std::min(dx, dx + dw), std::min(dy, dy + dh), std::fabs(dw), std::fabs(dh));
    cairo_clip(cr_);
    cairo_set_source(cr_, p);
    cairo_pattern_destroy(p);
    switch (rop) {
    case SRCAND: cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY); break;
    case SRCPAINT: cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN); break;
    case SRCINVERT: cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE); break;
    default: break;
    }
    if (alpha < 1)
        cairo_paint_with_alpha(cr_, alpha);
    else
        cairo_paint(cr_);
}

void Playback::bitBlt(uint32_t type, const RecordReader& r)
{
    const double xDest = r.i32(24), yDest = r.i32(28), cxDest = r.i32(32), cyDest = r.i32(36);
    const uint32_t rop = r.u32(40);
    double xSrc = r.i32(44), ySrc = r.i32(48);
    cairo_matrix_t xformSrc;
    cairo_matrix_init(&xformSrc, r.f32(52), r.f32(56), r.f32(60), r.f32(64), r.f32(68), r.f32(72));
    const uint32_t offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
    double cxSrc = cxDest, cySrc = cyDest;
    if (type != EMR_BITBLT && type != EMR_MASKBLT) {
        cxSrc = r.i32(100);
        cySrc = r.i32(104);
    }
    const bool hasSource = cbBmi >= 12;
    if (!hasSource || (type != EMR_ALPHABLEND && type != EMR_TRANSPARENTBLT && type != EMR_MASKBLT && !usesSource(rop))) {
        if (type == EMR_BITBLT || type == EMR_STRETCHBLT)
            patBlt(xDest, yDest, cxDest, cyDest, rop);
        return;
    }
    // The source rectangle goes through the source context's transform to reach bitmap pixels.
    if (usableMatrix(xformSrc) && xformSrc.xy == 0 && xformSrc.yx == 0) {
        cairo_matrix_transform_point(&xformSrc, &xSrc, &ySrc);
        cairo_matrix_transform_distance(&xformSrc, &cxSrc, &cySrc);
    }
    DibOptions options;
    double alpha = 1;
    if (type == EMR_ALPHABLEND) {
        alpha = ((rop >> 16) & 0xFF) / 255.0;
        options.useAlpha = (rop >> 24) & 1; // AC_SRC_ALPHA
    }
    if (type != EMR_ALPHABLEND && type != EMR_TRANSPARENTBLT) {
        // Monochrome sources take the text colour for 0 and the background colour for 1.
        options.monoOverride = true;
        options.monoZero = dc_.textColour;
        options.monoOne = dc_.bkColour;
    }
    Dib dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits), options);
    if (!dib.surface)
        return;
    uint32_t drawRop = rop;
    if (type == EMR_TRANSPARENTBLT) {
        keyOut(dib.surface.get(), rop);
        drawRop = SRCCOPY;
    } else if (type == EMR_ALPHABLEND) {
        drawRop = SRCCOPY;
    } else if (type == EMR_MASKBLT) {
        const uint32_t offBmiMask = r.u32(112), cbBmiMask = r.u32(116), offBitsMask = r.u32(120), cbBitsMask = r.u32(124);
        if (cbBmiMask >= 12) {
            DibOptions mono;
            mono.monoOverride = true;
            mono.monoZero = 0x000000;
            mono.monoOne = 0xFFFFFF;
            Dib mask = decodeDib(r.span(offBmiMask, cbBmiMask), r.span(offBitsMask, cbBitsMask), mono);
            if (mask.surface)
                applyMask(dib.surface.get(), mask.surface.get(), r.i32(100) - int(xSrc), r.i32(104) - int(ySrc));
        }
        drawRop = rop & 0xFFFFFF; // the foreground operation
    }
    drawDib(dib, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxDest, cyDest, drawRop, alpha);
}

void Playback::stretchDiBits(const RecordReader& r)
{
    const double xDest = r.i32(24), yDest = r.i32(28);
    double xSrc = r.i32(32), ySrc = r.i32(36), cxSrc = r.i32(40), cySrc = r.i32(44);
    const uint32_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56), cbBits = r.u32(60);
    const uint32_t rop = r.u32(68);
    const double cxDest = r.i32(72), cyDest = r.i32(76);
    if (cbBmi < 12 || !usesSource(rop)) {
        patBlt(xDest, yDest, cxDest, cyDest, rop);
        return;
    }
    DibOptions options;
    Dib dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits), options);
    if (!dib.surface)
        return;
    // For bottom-up bitmaps the source rectangle counts from the bottom row.
    if (dib.bottomUp)
        ySrc = dib.height - ySrc - cySrc;
    drawDib(dib, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxDest, cyDest, rop, 1);
}

void Playback::setDiBitsToDevice(const RecordReader& r)
{
    const double xDest = r.i32(24), yDest = r.i32(28);
    double xSrc = r.i32(32), ySrc = r.i32(36), cxSrc = r.i32(40), cySrc = r.i32(44);
    const uint32_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56), cbBits = r.u32(60);
    if (cbBmi < 12)
        return;
    Dib dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits));
    if (!dib.surface)
        return;
    if (dib.bottomUp)
        ySrc = dib.height - ySrc - cySrc;
    drawDib(dib, xSrc, ySrc, cxSrc, cySrc, xDest, yDest, cxSrc, cySrc, SRCCOPY, 1);
}

} // namespace corvane::emf
