/*
 * Decodes a bitmap's info header and pixel bits into an ARGB32 cairo surface with the top row
 * first. decodeDib reads the header in its 12-byte form or its 40-byte-and-larger form. PNG and
 * JPEG compression go to decoders built on cairo's PNG reader and libjpeg. Otherwise it builds a
 * palette and channel masks, then fills each output row from uncompressed rows or from the RLE
 * expansion. Sizes pass tooLarge before any surface is allocated, and rows or pixels the bits do
 * not supply stay fully transparent.
 */
#include "platform/emf/Dib.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/emf/RecordReader.h"

namespace corvane::emf {
namespace {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5 };

// Packs a fully opaque pixel in cairo's ARGB32 layout, with alpha in the top byte.
uint32_t opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// A COLORREF keeps red in its low byte, so the bytes are swapped into ARGB order.
uint32_t fromColorRef(uint32_t c)
{
    return opaque(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// One channel described by a bit mask: where it sits and how to widen it to eight bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // shift is the lowest set bit and bits is the run of set bits above it; a mask with gaps
    // counts only its lowest run. For example, 0x7C00 gives shift 10 and bits 5.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint8_t get(uint32_t v) const
    {
        if (!bits)
            return 0;
        uint32_t x = (v & mask) >> shift;
        uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Scales the field to 0..255 with rounding. With 5 bits, 31 becomes (31*255+15)/31 = 255
        // and 16 becomes 132.
        return static_cast<uint8_t>((uint64_t(x) * 255 + max / 2) / max);
    }
};

struct SurfaceRows {
    cairo_surface_t* s;
    unsigned char* data;
    int stride;
    uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride); }
};

// Returns null instead of a surface in an error state, so callers only test the pointer.
SurfacePtr newSurface(int w, int h)
{
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return s;
}

bool tooLarge(uint64_t w, uint64_t h)
{
    // Zero sizes are refused here too, so every surface has at least one pixel. w*h cannot
    // overflow 64 bits since each side is at most 65535.
    return w == 0 || h == 0 || w > 65535 || h > 65535 || w * h > kMaxDibPixels;
}

// --- embedded PNG -------------------------------------------------------------------------------

struct SpanStream {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

cairo_status_t readSpan(void* closure, unsigned char* out, unsigned int length)
{
    auto* s = static_cast<SpanStream*>(closure);
    // pos never exceeds the size, so the subtraction cannot wrap. A request past the end fails the
    // PNG read.
    if (length > s->data.size() - s->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, s->data.data() + s->pos, length);
    s->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

Dib decodePng(std::span<const uint8_t> bits)
{
    // The image header chunk follows the 8-byte signature; check its size before decoding.
    if (bits.size() < 33)
        return {};
    // The 33 bytes are the 8-byte signature plus the header chunk's length, type, 13 data bytes
    // and CRC. Width and height sit big-endian at offsets 16 and 20.
    RecordReader r(bits);
    auto be32 = [&](size_t at) {
        return (uint32_t(r.u8(at)) << 24) | (uint32_t(r.u8(at + 1)) << 16) |
               (uint32_t(r.u8(at + 2)) << 8) | r.u8(at + 3);
    };
    if (tooLarge(be32(16), be32(20)))
        return {};
    SpanStream stream{bits};
    SurfacePtr s(cairo_image_surface_create_from_png_stream(readSpan, &stream));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    Dib dib;
    dib.width = cairo_image_surface_get_width(s.get());
    dib.height = cairo_image_surface_get_height(s.get());
    dib.surface = std::move(s);
    return dib;
}

// --- embedded JPEG ------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    // libjpeg's error_exit must not return. The jump lands at the setjmp in decodeJpeg, which
    // destroys the decompressor.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages.
void quietJpeg(j_common_ptr, int) {}

Dib decodeJpeg(std::span<const uint8_t> bits)
{
    if (bits.size() < 4)
        return {};
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.mgr.emit_message = quietJpeg;
    // Everything the jump may skip over lives outside this frame's automatic variables.
    SurfacePtr* surface = new SurfacePtr();
    // A nonzero return means a libjpeg error jumped here from a later call. The decompressor and
    // the heap-held surface pointer are released and an empty Dib is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete surface;
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bits.data(), static_cast<unsigned long>(bits.size()));
    jpeg_read_header(&info, TRUE);
    // The header alone gives the size, so an oversized image is refused before any pixel memory is
    // taken.
    if (tooLarge(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        delete surface;
        return {};
    }
    // JCS_EXT_BGRA writes B, G, R, A bytes with alpha 255. On a little-endian machine that byte
    // order is cairo's native ARGB32.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    *surface = newSurface(int(info.output_width), int(info.output_height));
    if (!*surface) {
        jpeg_destroy_decompress(&info);
        delete surface;
        return {};
    }
    // Direct pixel access needs a flush before writing and cairo_surface_mark_dirty after.
    cairo_surface_flush(surface->get());
    unsigned char* data = cairo_image_surface_get_data(surface->get());
    int stride = cairo_image_surface_get_stride(surface->get());
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into the surface at the surface's stride.
        JSAMPROW row = data + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface->get());

    Dib dib;
    dib.surface = std::move(*surface);
    delete surface;
    dib.width = cairo_image_surface_get_width(dib.surface.get());
    dib.height = cairo_image_surface_get_height(dib.surface.get());
    // A PDF can carry the original JPEG data instead of re-encoded pixels.
    auto* copy = static_cast<unsigned char*>(std::malloc(bits.size()));
    if (copy) {
        std::memcpy(copy, bits.data(), bits.size());
        // cairo releases the copy with std::free when the surface drops the mime data. If malloc
        // fails, the image still decodes without it.
        cairo_surface_set_mime_data(dib.surface.get(), CAIRO_MIME_TYPE_JPEG, copy, bits.size(),
                                    std::free, copy);
    }
    return dib;
}

// --- run-length encoded bitmaps -----------------------------------------------------------------

// Expands RLE4/RLE8 into palette indices; `written` marks the pixels the data set (the rest stay
// transparent, as skipped pixels leave the destination untouched).
void expandRle(std::span<const uint8_t> bits, bool four, int w, int h, std::vector<uint8_t>& index,
               std::vector<uint8_t>& written)
{
    size_t pos = 0;
    int x = 0, y = 0; // y counts from the bottom row of the bitmap
    auto put = [&](uint8_t v) {
        // Pixels outside the bitmap advance x but are not stored.
        if (x < w && y < h) {
            size_t at = size_t(y) * w + x;
            index[at] = v;
            written[at] = 1;
        }
        ++x;
    };
    // Each step reads a count byte and a value byte. The loop ends when fewer than two bytes
    // remain, or once every row is passed.
    while (pos + 1 < bits.size() && y < h) {
        uint8_t count = bits[pos], value = bits[pos + 1];
        pos += 2;
        if (count) {
            // An encoded run repeats value count times. In RLE4 it alternates high and low nibble,
            // so count 5 of 0x12 gives 1,2,1,2,1. Pixels past the row width are dropped.
            for (int i = 0; i < count && x < w; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (pos + 1 >= bits.size())
                break;
            // A delta moves right and up by the next two bytes without writing, so the skipped
            // pixels stay unwritten.
            x += bits[pos];
            y += bits[pos + 1];
            pos += 2;
        } else { // absolute run of `value` pixels, padded to 16 bits
            // In RLE4 two pixels share a byte, and runs are padded to an even byte count. For
            // example, 5 pixels take 3 bytes and the position then moves by 4.
            size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > bits.size())
                break;
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? (bits[pos + i / 2] & 0x0F) : (bits[pos + i / 2] >> 4))
                         : bits[pos + i]);
            pos += (bytes + 1) & ~size_t(1);
        }
    }
}

} // namespace

Dib decodeDib(std::span<const uint8_t> bmi, std::span<const uint8_t> bits, const DibOptions& options)
{
    RecordReader h(bmi);
    if (!h.has(0, 4))
        return {};
    const uint32_t headerSize = h.u32(0);
    int64_t width = 0, height = 0;
    uint32_t bpp = 0, compression = BI_RGB, colorsUsed = 0;
    size_t paletteEntrySize = 4;
    // The 12-byte header has 16-bit sizes and 3-byte palette entries. Headers of 40 bytes or more
    // have signed 32-bit sizes, a compression field and a used-colour count at 32. Any other size,
    // or a header longer than bmi, gives an empty Dib.
    if (headerSize == 12 && h.has(0, 12)) {
        width = h.u16(4);
        height = h.u16(6);
        bpp = h.u16(10);
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && h.has(0, headerSize)) {
        width = h.i32(4);
        height = h.i32(8);
        bpp = h.u16(14);
        compression = h.u32(16);
        colorsUsed = h.u32(32);
    } else {
        return {};
    }
    // PNG and JPEG data carry their own size, so this header's width, height and depth are not
    // used for them.
    if (compression == BI_PNG)
        return decodePng(bits);
    if (compression == BI_JPEG)
        return decodeJpeg(bits);

    // A negative height means top-down rows. A width of zero or below, or a height of zero, is
    // refused.
    const bool bottomUp = height > 0;
    const int64_t absHeight = height < 0 ? -height : height;
    if (width <= 0 || tooLarge(uint64_t(width), uint64_t(absHeight)))
        return {};
    const int w = int(width), ht = int(absHeight);

    // Masks for 16- and 32-bit pixels.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteAt = headerSize;
    if (compression == BI_BITFIELDS) {
        // Headers of 52 bytes or more hold the masks at offset 40. With a 40-byte header they
        // follow it, pushing the colour table 12 bytes later. An alpha mask is read only from
        // headers of 56 bytes or more.
        size_t at = headerSize >= 52 ? 40 : headerSize;
        if (!h.has(at, 12))
            return {};
        masks[0] = h.u32(at);
        masks[1] = h.u32(at + 4);
        masks[2] = h.u32(at + 8);
        if (headerSize >= 56)
            masks[3] = h.u32(52);
        if (headerSize == 40)
            paletteAt += 12;
    } else if (bpp == 16) {
        // Without BI_BITFIELDS, 16-bit pixels are 5-5-5 and 24/32-bit pixels have plain 8-bit
        // channels.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32 || bpp == 24) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        return {};
    // RLE8 must be 8-bit and RLE4 4-bit. Any compression other than RGB, the two RLE forms,
    // bitfields, PNG and JPEG is refused.
    if ((compression == BI_RLE8 && bpp != 8) || (compression == BI_RLE4 && bpp != 4) ||
        compression > BI_BITFIELDS)
        return {};

    // Colour table: as many entries as declared, as the bit depth allows, and as the bytes hold.
    uint32_t palette[256];
    // The palette starts as a grey ramp, so an index past the stored table reads grey: index 200
    // in a 16-entry table gives grey 200.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = opaque(uint8_t(i), uint8_t(i), uint8_t(i));
    if (bpp <= 8) {
        // A used-colour count of 0 means the full 1<<bpp table. Reading also stops at the first
        // entry the bmi bytes do not hold.
        uint32_t entries = colorsUsed ? colorsUsed : (1u << bpp);
        if (entries > 256)
            entries = 256;
        for (uint32_t i = 0; i < entries && h.has(paletteAt + i * paletteEntrySize, paletteEntrySize); ++i) {
            size_t at = paletteAt + i * paletteEntrySize;
            palette[i] = opaque(h.u8(at + 2), h.u8(at + 1), h.u8(at));
        }
        // Overrides the table after reading it, so the two given colours win.
        if (bpp == 1 && options.monoOverride) {
            palette[0] = fromColorRef(options.monoZero);
            palette[1] = fromColorRef(options.monoOne);
        }
    }

    SurfacePtr surface = newSurface(w, ht);
    if (!surface)
        return {};
    cairo_surface_flush(surface.get());
    SurfaceRows out{surface.get(), cairo_image_surface_get_data(surface.get()),
                    cairo_image_surface_get_stride(surface.get())};

    if (compression == BI_RLE8 || compression == BI_RLE4) {
        std::vector<uint8_t> index(size_t(w) * ht, 0), written(size_t(w) * ht, 0);
        expandRle(bits, compression == BI_RLE4, w, ht, index, written);
        for (int y = 0; y < ht; ++y) {
            // Expanded RLE rows count from the bottom, so for a bottom-up bitmap row y lands at
            // ht-1-y.
            uint32_t* row = out.row(bottomUp ? ht - 1 - y : y);
            for (int x = 0; x < w; ++x) {
                size_t at = size_t(y) * w + x;
                // Pixels the RLE data never set become transparent zero.
                row[x] = written[at] ? palette[index[at]] : 0;
            }
        }
    } else {
        // Rows are padded to four bytes: 10 pixels at 24 bits take 30 bytes, stored as 32.
        // rowsHeld truncates, so a partly held last row counts as missing.
        const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
        const uint64_t rowsHeld = stride ? bits.size() / stride : 0;
        const int rows = int(rowsHeld < uint64_t(ht) ? rowsHeld : uint64_t(ht));
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
        // Default masks allow the fast path that skips per-channel scaling.
        const bool plain32 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
        for (int y = 0; y < ht; ++y) {
            uint32_t* row = out.row(bottomUp ? ht - 1 - y : y);
            if (y >= rows) {
                std::memset(row, 0, size_t(w) * 4); // bits missing: leave transparent
                continue;
            }
            const uint8_t* src = bits.data() + size_t(y) * stride;
            switch (bpp) {
            case 1:
                for (int x = 0; x < w; ++x)
                    row[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                for (int x = 0; x < w; ++x)
                    row[x] = palette[(x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)];
                break;
            case 8:
                for (int x = 0; x < w; ++x)
                    row[x] = palette[src[x]];
                break;
            case 16:
                for (int x = 0; x < w; ++x) {
                    // 16-bit pixels are little-endian.
                    uint32_t v = src[2 * x] | (uint32_t(src[2 * x + 1]) << 8);
                    row[x] = opaque(red.get(v), green.get(v), blue.get(v));
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x)
                    row[x] = opaque(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            case 32:
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = src + 4 * x;
                    uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                    if (options.useAlpha) {
                        // Sources with alpha are premultiplied; clamp colour to alpha so a
                        // damaged pixel cannot overflow.
                        uint8_t a = p[3], r = std::min(p[2], a), g = std::min(p[1], a), b = std::min(p[0], a);
                        row[x] = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
                    } else if (plain32) {
                        // The fourth byte is discarded and alpha is forced to 255.
                        row[x] = 0xFF000000u | (v & 0xFFFFFF);
                    } else {
                        row[x] = opaque(red.get(v), green.get(v), blue.get(v));
                    }
                }
                break;
            }
        }
    }
    // Tells cairo the pixels were written directly.
    cairo_surface_mark_dirty(surface.get());
    Dib dib;
    dib.surface = std::move(surface);
    dib.width = w;
    dib.height = ht;
    // Records only how the source was stored; the surface rows are already top first.
    dib.bottomUp = bottomUp;
    return dib;
}

} // namespace corvane::emf
