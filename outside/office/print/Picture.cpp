/*
 * Turns picture bytes into a Picture by their signature, not by any name. JPEG and PNG bytes are
 * kept unchanged once the pixel size in their own headers has been read and found to be under
 * kMaxPixels. A metafile is parsed, played onto a cairo image whose longer side is
 * kMetafilePixels, and that image is written out as PNG through appendTo. Anything else, and
 * anything that fails a check or throws while being read, decodes to null.
 */
#include "outside/office/print/Picture.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace corvane::office::print {
namespace {

constexpr int64_t kMaxPixels = 64ll << 20;   // as the metafile player's own bitmaps
constexpr double kMetafilePixels = 1600;     // the longer side of a drawn metafile

bool startsWith(std::span<const uint8_t> b, std::initializer_list<uint8_t> prefix)
{
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

// The size a JPEG says it has (its first start-of-frame marker); false when it has none.
bool jpegSize(std::span<const uint8_t> b, int32_t& w, int32_t& h)
{
    // Starts past the two bytes the caller matched as the opening marker; each turn of the loop
    // needs the marker pair and its two-byte length to be in range.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF)
            return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's, hence the skip of 2
        // + length; for FF E0 00 10 at offset 2, the next marker is at 20.
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size())
                return false;
            h = int32_t(b[at + 5]) << 8 | b[at + 6];
            w = int32_t(b[at + 7]) << 8 | b[at + 8];
            return w > 0 && h > 0;
        }
        at += 2 + length;
    }
    return false;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::shared_ptr<const Picture> Picture::decode(std::span<const uint8_t> bytes)
{
    auto picture = std::make_shared<Picture>();
    if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) {
        if (!jpegSize(bytes, picture->width_, picture->height_) ||
            int64_t(picture->width_) * picture->height_ > kMaxPixels)
            return nullptr;
        picture->format_ = Format::Jpeg;
        picture->data_.assign(bytes.begin(), bytes.end());
        return picture;
    }
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        // The header chunk gives the size; the data goes onto pages as it is.
        if (bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
            return nullptr;
        // Width and height are big-endian at offsets 16 and 20, inside the 33 bytes checked above
        // (signature, chunk length and type, 13 header bytes, CRC). The product is taken in 64
        // bits, so a width with its top byte set is refused by kMaxPixels instead of wrapping.
        const int64_t w = int64_t(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
        const int64_t h = int64_t(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
        if (w <= 0 || h <= 0 || w * h > kMaxPixels)
            return nullptr;
        picture->format_ = Format::Png;
        picture->width_ = int32_t(w);
        picture->height_ = int32_t(h);
        picture->data_.assign(bytes.begin(), bytes.end());
        return picture;
    }
    // A first record of type 1 and the signature bytes at offset 40 mark a metafile before any
    // parsing is tried.
    if (bytes.size() >= 44 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 && bytes[40] == ' ' &&
        bytes[41] == 'E' && bytes[42] == 'M' && bytes[43] == 'F') {
        try {
            const emf::Metafile mf = emf::Metafile::fromBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            const emf::PageSize size = emf::pageSize(mf.header());
            if (!(size.width > 0) || !(size.height > 0))
                return nullptr;
            // For a 612 x 792 page the scale is 1600 / 792, giving 1236 x 1600 pixels after
            // rounding; std::max(1, ...) keeps a very thin page at least one pixel across.
            const double scale = kMetafilePixels / std::max(size.width, size.height);
            const int w = std::max(1, int(size.width * scale + 0.5)), h = std::max(1, int(size.height * scale + 0.5));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(surface);
            emf::play(mf, cr, {.x = 0, .y = 0, .width = double(w), .height = double(h), .hairline = 1});
            cairo_destroy(cr);
            // The PNG goes straight into the picture's data; the surface is destroyed before the
            // result is tested, so it is released whether writing succeeded or not.
            const bool ok = cairo_surface_write_to_png_stream(surface, appendTo, &picture->data_) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
            if (!ok)
                return nullptr;
            picture->format_ = Format::Png;
            picture->width_ = w;
            picture->height_ = h;
            return picture;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return nullptr; // GIF, BMP, TIFF, WMF: not drawn
}

} // namespace corvane::office::print
