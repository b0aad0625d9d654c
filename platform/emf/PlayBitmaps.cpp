// Bitmap records: blits with and without a source bitmap, stretched bitmaps, alpha blending and
// transparent colours, each drawn through its raster operation (PlayRasterOps.cpp).

#include <algorithm>
#include <cmath>

#include "platform/emf/Dib.h"
#include "platform/emf/Playback.h"
#include "platform/emf/RasterOps.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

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
    const uint8_t code = ropCode(rop);
    if (inPath_ || code == ropCode(DSTCOPY))
        return;
    Ink brush;
    if (ropUsesPattern(code) && (!dc_.brush || !brushInk(*dc_.brush, brush)))
        return; // a null brush draws nothing
    prepare();
    cv_.newPath();
    if (!useLogical())
        return;
    cv_.rectangle(x, y, w, h);
    useDevice(); // brush patterns are laid in device pixels
    mix(code, brush, nullptr, [&] { cv_.fill(true); });
    cv_.newPath();
}

void Playback::drawDib(const Dib& dib, double sx, double sy, double sw, double sh, double dx, double dy,
                       double dw, double dh, uint32_t rop, double alpha)
{
    const uint8_t code = ropCode(rop);
    if (!dib.surface || inPath_ || sw == 0 || sh == 0 || dw == 0 || dh == 0 || code == ropCode(DSTCOPY))
        return;
    Ink brush;
    if (ropUsesPattern(code) && (!dc_.brush || !brushInk(*dc_.brush, brush)))
        return;
    prepare();
    cv_.newPath();
    if (!useLogical())
        return;
    cairo_matrix_t toSource;
    cairo_matrix_init_translate(&toSource, sx, sy);
    cairo_matrix_scale(&toSource, sw / dw, sh / dh);
    cairo_matrix_translate(&toSource, -dx, -dy);
    if (!usableMatrix(toSource))
        return;
    Ink bitmap;
    bitmap.pattern = sharePattern(cairo_pattern_create_for_surface(dib.surface.get()));
    cairo_pattern_t* p = bitmap.pattern.get();
    cairo_pattern_set_matrix(p, &toSource);
    // Whole-pixel enlargements keep their hard edges; anything else is smoothed.
    const bool enlarged = std::fabs(dw / sw) >= 2 && std::fabs(dh / sh) >= 2;
    cairo_pattern_set_filter(p, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    const bool inside = sx >= 0 && sy >= 0 && sx + sw <= dib.width && sy + sh <= dib.height;
    if (inside && exactTarget())
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD); // no faded edges from the filter
    CanvasSave local(cv_);
    cv_.rectangle(std::min(dx, dx + dw), std::min(dy, dy + dh), std::fabs(dw), std::fabs(dh));
    cv_.clip();
    if (brush.pattern) {
        // Brush tiles are laid in device pixels; the bitmap is drawn in logical units.
        cairo_matrix_t tiles, toTiles;
        const cairo_matrix_t toDevice = dc_.logicalToDevice(scale_);
        cairo_pattern_get_matrix(brush.pattern.get(), &tiles);
        cairo_matrix_multiply(&toTiles, &toDevice, &tiles);
        cairo_pattern_set_matrix(brush.pattern.get(), &toTiles);
    }
    mix(code, brush, &bitmap, [&] {
        if (alpha < 1)
            cv_.paint(alpha);
        else
            cv_.paint();
    });
}

bool Playback::readBlit(uint32_t type, const RecordReader& r, Blit& b)
{
    if (type == EMR_STRETCHDIBITS) {
        b.xDest = r.i32(24), b.yDest = r.i32(28);
        b.xSrc = r.i32(32), b.ySrc = r.i32(36), b.cxSrc = r.i32(40), b.cySrc = r.i32(44);
        const uint32_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56), cbBits = r.u32(60);
        b.rop = r.u32(68);
        b.cxDest = r.i32(72), b.cyDest = r.i32(76);
        if (cbBmi < 12 || !ropUsesSource(ropCode(b.rop)))
            return true; // drawn with the brush alone
        // The bitmap's own colours, monochrome ones included.
        b.dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits));
        // For bottom-up bitmaps the source rectangle counts from the bottom row.
        if (b.dib.bottomUp)
            b.ySrc = b.dib.height - b.ySrc - b.cySrc;
        return b.dib.surface != nullptr;
    }
    b.xDest = r.i32(24), b.yDest = r.i32(28), b.cxDest = r.i32(32), b.cyDest = r.i32(36);
    b.rop = r.u32(40);
    b.xSrc = r.i32(44), b.ySrc = r.i32(48);
    cairo_matrix_t xformSrc;
    cairo_matrix_init(&xformSrc, r.f32(52), r.f32(56), r.f32(60), r.f32(64), r.f32(68), r.f32(72));
    const uint32_t offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
    b.cxSrc = b.cxDest, b.cySrc = b.cyDest;
    if (type != EMR_BITBLT && type != EMR_MASKBLT) {
        b.cxSrc = r.i32(100);
        b.cySrc = r.i32(104);
    }
    const bool hasSource = cbBmi >= 12;
    if (!hasSource || (type != EMR_ALPHABLEND && type != EMR_TRANSPARENTBLT && type != EMR_MASKBLT && !ropUsesSource(ropCode(b.rop))))
        return type == EMR_BITBLT || type == EMR_STRETCHBLT; // drawn with the brush alone
    // The source rectangle goes through the source context's transform to reach bitmap pixels.
    if (usableMatrix(xformSrc) && xformSrc.xy == 0 && xformSrc.yx == 0) {
        cairo_matrix_transform_point(&xformSrc, &b.xSrc, &b.ySrc);
        cairo_matrix_transform_distance(&xformSrc, &b.cxSrc, &b.cySrc);
    }
    DibOptions options;
    if (type == EMR_ALPHABLEND) {
        b.alpha = ((b.rop >> 16) & 0xFF) / 255.0;
        options.useAlpha = (b.rop >> 24) & 1; // AC_SRC_ALPHA
    }
    if (type != EMR_ALPHABLEND && type != EMR_TRANSPARENTBLT) {
        // Monochrome sources take the text colour for 0 and the background colour for 1.
        options.monoOverride = true;
        options.monoZero = resolve(dc_.textColour);
        options.monoOne = resolve(dc_.bkColour);
    }
    b.dib = decodeDib(r.span(offBmi, cbBmi), r.span(offBits, cbBits), options);
    if (!b.dib.surface)
        return false;
    if (type == EMR_TRANSPARENTBLT) {
        keyOut(b.dib.surface.get(), b.rop);
        b.rop = SRCCOPY;
    } else if (type == EMR_ALPHABLEND) {
        b.rop = SRCCOPY;
    } else if (type == EMR_MASKBLT) {
        const uint32_t offBmiMask = r.u32(112), cbBmiMask = r.u32(116), offBitsMask = r.u32(120), cbBitsMask = r.u32(124);
        if (cbBmiMask >= 12) {
            DibOptions mono;
            mono.monoOverride = true;
            mono.monoZero = 0x000000;
            mono.monoOne = 0xFFFFFF;
            Dib mask = decodeDib(r.span(offBmiMask, cbBmiMask), r.span(offBitsMask, cbBitsMask), mono);
            if (mask.surface)
                applyMask(b.dib.surface.get(), mask.surface.get(), r.i32(100) - int(b.xSrc), r.i32(104) - int(b.ySrc));
        }
        b.rop &= 0xFFFFFF; // the foreground operation
    }
    return true;
}

void Playback::blit(uint32_t type, const RecordReader& r)
{
    if (type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS) {
        if (maskedPicture(type, r))
            return;
    }
    Blit b;
    if (!readBlit(type, r, b))
        return;
    if (!b.dib.surface)
        patBlt(b.xDest, b.yDest, b.cxDest, b.cyDest, b.rop);
    else
        drawDib(b.dib, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.rop, b.alpha);
}

// Pictures with a transparent background are often drawn in three blits on one rectangle:
// SRCINVERT the picture, SRCAND a mask, SRCINVERT the picture again. Where the mask is white
// the page stays as it was; where it is black the picture shows. A page that cannot be read
// back would show the blend steps of the exclusive-ors, which are exact only over black and
// white; there the three records are drawn as the picture seen through the mask.
bool Playback::maskedPicture(uint32_t type, const RecordReader& r)
{
    const std::vector<EmfRecord>& records = metafile_.records();
    const size_t ropAt = type == EMR_STRETCHDIBITS ? 68 : 40;
    if (current_ + 2 >= records.size() || !r.has(ropAt, 4) || r.u32(ropAt) != SRCINVERT || exactTarget())
        return false;
    const EmfRecord& maskRecord = records[current_ + 1];
    const EmfRecord& again = records[current_ + 2];
    const std::span<const uint8_t> first = r.bytes();
    if (again.type != type || !std::equal(first.begin(), first.end(), again.bytes.begin(), again.bytes.end()))
        return false;
    if (maskRecord.type != EMR_BITBLT && maskRecord.type != EMR_STRETCHBLT && maskRecord.type != EMR_STRETCHDIBITS)
        return false;
    Blit picture, mask;
    if (!readBlit(type, r, picture) || picture.rop != SRCINVERT || !picture.dib.surface)
        return false;
    if (!readBlit(maskRecord.type, RecordReader(maskRecord), mask) || mask.rop != SRCAND || !mask.dib.surface ||
        mask.xDest != picture.xDest || mask.yDest != picture.yDest || mask.cxDest != picture.cxDest ||
        mask.cyDest != picture.cyDest || mask.cxSrc == 0 || mask.cySrc == 0 || picture.cxSrc == 0 || picture.cySrc == 0)
        return false;
    // Each picture pixel takes the mask pixel at the same place on the page: dark keeps it.
    cairo_surface_t* pic = picture.dib.surface.get();
    cairo_surface_t* msk = mask.dib.surface.get();
    cairo_surface_flush(pic);
    cairo_surface_flush(msk);
    const int pw = cairo_image_surface_get_width(pic), ph = cairo_image_surface_get_height(pic);
    const int mw = cairo_image_surface_get_width(msk), mh = cairo_image_surface_get_height(msk);
    const int ps = cairo_image_surface_get_stride(pic), ms = cairo_image_surface_get_stride(msk);
    unsigned char* pd = cairo_image_surface_get_data(pic);
    const unsigned char* md = cairo_image_surface_get_data(msk);
    const double sx = mask.cxSrc / picture.cxSrc, sy = mask.cySrc / picture.cySrc;
    for (int y = 0; y < ph; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pd + size_t(y) * size_t(ps));
        const int my = int(std::floor(mask.ySrc + (y + 0.5 - picture.ySrc) * sy));
        for (int x = 0; x < pw; ++x) {
            const int mx = int(std::floor(mask.xSrc + (x + 0.5 - picture.xSrc) * sx));
            uint32_t m = 0xFFFFFF; // outside the mask: the page shows
            if (mx >= 0 && my >= 0 && mx < mw && my < mh)
                m = reinterpret_cast<const uint32_t*>(md + size_t(my) * size_t(ms))[mx] & 0xFFFFFF;
            const uint32_t light = ((m >> 16 & 0xFF) * 77 + (m >> 8 & 0xFF) * 150 + (m & 0xFF) * 29) >> 8;
            const uint32_t a = 255 - light, p = row[x];
            row[x] = a << 24 | ((p >> 16 & 0xFF) * a / 255) << 16 | ((p >> 8 & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
        }
    }
    cairo_surface_mark_dirty(pic);
    drawDib(picture.dib, picture.xSrc, picture.ySrc, picture.cxSrc, picture.cySrc, picture.xDest, picture.yDest,
            picture.cxDest, picture.cyDest, SRCCOPY, 1);
    skip_ = 2;
    return true;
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
