/*
 * Turns a picture file's bytes into a cairo image surface, with decodePicture choosing PNG, JPEG
 * or BMP decoding by the leading bytes. Each decoder checks the pixel count against the shared
 * limit before it allocates pixels, and any failure gives null rather than a partly built surface.
 * Cairo decodes PNG from memory through a read callback; libjpeg decodes JPEG, with a longjmp
 * error path, and the file's bytes stay attached as mime data; BMP is parsed here into RGB24, or
 * into ARGB32 when a bitfield alpha mask is present.
 */
#include "outside/pdf/detail/Picture.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace pdf::detail {

namespace {

// Larger pictures are refused rather than decoded: 256 MB of pixels at most.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// The operands are 64-bit, so two 32-bit sizes multiply without wrapping; 2^26 pixels at four
// bytes each is the 256 MB above.
bool tooLarge(uint64_t width, uint64_t height)
{
    return width * height > kMaxPixels;
}

// Picture files larger than this are refused unread.
constexpr std::uintmax_t kMaxPictureFileBytes = std::uintmax_t(256) << 20;

// Only regular files are read: a device or a pipe named as a picture would never end.
std::vector<unsigned char> readAll(const std::string& path)
{
    // The error_code overloads keep a missing path from throwing; the empty vector returned
    // becomes null in decodePicture.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxPictureFileBytes)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

struct PngReader {
    const std::vector<unsigned char>& bytes;
    size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    // at never passes the size, so the subtraction cannot wrap; a request past the end fails the
    // decode instead of reading beyond the buffer.
    if (reader->bytes.size() - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

uint32_t be32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

cairo_surface_t* loadPng(const std::vector<unsigned char>& bytes)
{
    // The header chunk comes first: its size is checked before anything is decoded.
    if (bytes.size() < 24 || tooLarge(be32(bytes, 16), be32(bytes, 20)))
        return nullptr;
    PngReader reader{bytes};
    // Cairo reports failure with an error surface, not null, so that surface is destroyed here.
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    // error_exit must not return, so it jumps back to the setjmp in loadJpeg; the cast holds
    // because manager is JpegError's first member, so info->err points at the whole struct.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A damaged picture is reported by the result, not on the process's error output.
void quiet(j_common_ptr) {}

cairo_surface_t* loadJpeg(std::vector<unsigned char> bytes)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.output_message = quiet;
    // volatile, so the value assigned after setjmp is still valid when longjmp returns there.
    cairo_surface_t* volatile surface = nullptr;
    // Made before setjmp: a jump back must not skip a destructor.
    std::vector<JSAMPLE> row;
    // Every failure, from libjpeg or from the checks below, lands here: the decompressor is
    // released and any surface made so far destroyed.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (tooLarge(info.output_width, info.output_height))
        longjmp(error.jump, 1);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        longjmp(error.jump, 1);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    row.resize(static_cast<size_t>(width) * 3);
    // Rows arrive one at a time as three bytes per pixel and are repacked as 0xFFRRGGBB words,
    // cairo's native RGB24 layout with the unused byte set.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            out[x] = 0xFF000000u | uint32_t(row[x * 3]) << 16 | uint32_t(row[x * 3 + 1]) << 8 |
                     row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_t* result = surface;
    cairo_surface_mark_dirty(result);
    // Embed the file's own bytes: smaller than re-compressing and without loss.
    auto* copy = new std::vector<unsigned char>(std::move(bytes));
    cairo_surface_set_mime_data(
        result, CAIRO_MIME_TYPE_JPEG, copy->data(), copy->size(),
        [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); }, copy);
    return result;
}

uint32_t le(const std::vector<unsigned char>& b, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

int lowestBit(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a masked field to 0..255 by its own maximum. Example: with mask 0x1F, 16 gives 16*255/31
// = 131 and 31 gives 255; an empty mask gives 0.
uint8_t channel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    const uint32_t value = (pixel & mask) >> lowestBit(mask);
    const uint32_t max = mask >> lowestBit(mask);
    return static_cast<uint8_t>(value * 255 / max);
}

// Uncompressed (BI_RGB, BI_BITFIELDS) device-independent bitmaps of 1, 4, 8, 16, 24 or 32 bits.
cairo_surface_t* loadBmp(const std::vector<unsigned char>& b)
{
    if (b.size() < 54)
        return nullptr;
    const uint32_t dataOffset = le(b, 10, 4);
    const uint32_t headerSize = le(b, 14, 4);
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > b.size())
        return nullptr;
    const int32_t width = static_cast<int32_t>(le(b, 18, 4));
    const int32_t rawHeight = static_cast<int32_t>(le(b, 22, 4));
    const uint32_t bits = le(b, 28, 2);
    const uint32_t compression = le(b, 30, 4);
    uint32_t colors = le(b, 46, 4);
    // INT32_MIN is refused because negating it for top-down rows would overflow; a negative height
    // means the top row is stored first.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 30000)
        return nullptr;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (height > 30000 || tooLarge(width, height) || (compression != 0 && compression != 3))
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == 3) {
        // With bitfields, the three colour masks sit at offset 54, either inside a header of 52
        // bytes or more or just after a 40-byte one; a header of 56 bytes or more also holds the
        // alpha mask at 66.
        const size_t at = headerSize >= 52 ? 54 : 14 + headerSize;
        if (at + 12 > b.size())
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = le(b, at + static_cast<size_t>(i) * 4, 4);
        if (headerSize >= 56)
            masks[3] = le(b, 66, 4);
    } else if (bits == 16) {
        // Without bitfields, 16-bit pixels are 5-5-5 and 32-bit pixels ignore their top byte, so
        // neither has alpha.
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        if (colors == 0 || colors > (1u << bits))
            colors = 1u << bits;
        const size_t at = 14 + headerSize;
        if (at + colors * 4 > b.size())
            return nullptr;
        for (uint32_t i = 0; i < colors; ++i)
            palette.push_back(0xFF000000u | le(b, at + i * 4, 3));
    }
    // Rows are padded to four bytes. Example: 3 pixels at 24 bits are 72 bits, so (72+31)/32*4 =
    // 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (dataOffset > b.size() || stride * static_cast<size_t>(height) > b.size() - dataOffset)
        return nullptr;
    const bool alpha = masks[3] != 0;
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = b.data() + dataOffset + stride * static_cast<size_t>(y);
        // Unless the height was negative, the first stored row is the bottom one and goes to the
        // last output row.
        const int32_t outY = topDown ? y : height - 1 - y;
        auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(outY) * outStride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                // Pixels under 8 bits are packed from the high bits down. Example: at 4 bits, x=0
                // shifts by 4 for the high nibble and x=1 shifts by 0 for the low one. An index
                // past a short palette becomes opaque black.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                argb = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                argb = 0xFF000000u | le(b, static_cast<size_t>(row - b.data()) + x * 3u, 3);
            } else {
                const uint32_t pixel = le(b, static_cast<size_t>(row - b.data()) + x * (bits / 8u),
                                          static_cast<int>(bits / 8));
                const uint8_t a = alpha ? channel(pixel, masks[3]) : 0xFF;
                // Cairo wants premultiplied colour.
                auto pm = [a](uint8_t c) { return static_cast<uint32_t>(c * a / 255); };
                argb = uint32_t(a) << 24 | pm(channel(pixel, masks[0])) << 16 |
                       pm(channel(pixel, masks[1])) << 8 | pm(channel(pixel, masks[2]));
            }
            out[x] = argb;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

cairo_surface_t* loadPicture(const std::string& path)
{
    return decodePicture(readAll(path));
}

cairo_surface_t* decodePicture(std::vector<unsigned char> bytes)
{
    // Dispatches on the PNG signature, the JPEG start marker followed by 0xFF, or "BM"; anything
    // else, including the empty result of a failed read, gives null.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return loadPng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return loadJpeg(std::move(bytes));
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return loadBmp(bytes);
    return nullptr;
}

} // namespace pdf::detail
