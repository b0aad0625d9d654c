#include "outside/office/print/Picture.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace corvane::office::print {
namespace {

constexpr int64_t kMaxPixels = 64ll << 20;   // as the metafile player's own bitmaps
constexpr double kMetafilePixels = 2400;     // the longer side of a drawn metafile

bool startsWith(std::span<const uint8_t> b, std::initializer_list<uint8_t> prefix)
{
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

// The size a JPEG says it has (its first start-of-frame marker); false when it has none.
bool jpegSize(std::span<const uint8_t> b, int32_t& w, int32_t& h)
{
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

struct Reader {
    std::span<const uint8_t> data;
    size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<Reader*>(closure);
    if (r->at + length > r->data.size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data.data() + r->at, length);
    r->at += length;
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
        picture->jpeg_.assign(bytes.begin(), bytes.end());
        return picture;
    }

    cairo_surface_t* surface = nullptr;
    if (startsWith(bytes, {0x89, 'P', 'N', 'G'})) {
        // The size is checked before cairo allocates the image.
        if (bytes.size() < 24)
            return nullptr;
        const int64_t w = int64_t(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
        const int64_t h = int64_t(bytes[20]) << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];
        if (w <= 0 || h <= 0 || w * h > kMaxPixels)
            return nullptr;
        Reader reader{bytes};
        surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    } else if (bytes.size() >= 44 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 &&
               bytes[40] == ' ' && bytes[41] == 'E' && bytes[42] == 'M' && bytes[43] == 'F') {
        try {
            const emf::Metafile mf = emf::Metafile::fromBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            const emf::PageSize size = emf::pageSize(mf.header());
            if (!(size.width > 0) || !(size.height > 0))
                return nullptr;
            const double scale = kMetafilePixels / std::max(size.width, size.height);
            const int w = std::max(1, int(size.width * scale + 0.5)), h = std::max(1, int(size.height * scale + 0.5));
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(surface);
            emf::play(mf, cr, {.x = 0, .y = 0, .width = double(w), .height = double(h), .hairline = 1});
            cairo_destroy(cr);
        } catch (const std::exception&) {
            return nullptr;
        }
    } else {
        return nullptr; // GIF, BMP, TIFF, WMF: not drawn
    }
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture->width_ = w;
    picture->height_ = h;
    picture->pixels_.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = picture->pixels_.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint8_t a = format == CAIRO_FORMAT_ARGB32 ? uint8_t(p >> 24) : 0xFF;
            out[4 * x] = uint8_t(p);
            out[4 * x + 1] = uint8_t(p >> 8);
            out[4 * x + 2] = uint8_t(p >> 16);
            out[4 * x + 3] = a;
            if (a != 0xFF)
                picture->alpha_ = true;
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace corvane::office::print
