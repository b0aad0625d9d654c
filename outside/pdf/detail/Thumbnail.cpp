/*
 * Plays the page's metafile again, read from its source path, onto a white RGB24 cairo surface
 * scaled so the crop box fits the asked size. The pixels are then repacked as 8-bit RGB bytes in a
 * new image stream. A metafile that fails to load, or an empty crop box, gives a null object
 * instead.
 */
#include "outside/pdf/detail/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/emf/Player.h"

namespace pdf::detail {

namespace {
constexpr int kDefaultSide = 96;
constexpr int kMaxSide = 1024;
}

QPDFObjectHandle makeThumbnail(QPDF& pdf, const CPDFPage& page, const CThumbnailInfo& info)
{
    std::optional<corvane::emf::Metafile> metafile;
    try {
        metafile.emplace(corvane::emf::Metafile::fromFile(page.SourcePath()));
    } catch (const std::exception&) {
        return QPDFObjectHandle::newNull();
    }
    const RectF crop = page.GetPageBox("CropBox");
    const RectF media = page.GetPageBox("MediaBox");
    if (crop.IsEmptyArea())
        return QPDFObjectHandle::newNull();
    // Zero or negative sides fall back to 96, and each side is clamped to 1..1024.
    const int maxWidth = std::clamp(info.width > 0 ? info.width : kDefaultSide, 1, kMaxSide);
    const int maxHeight = std::clamp(info.height > 0 ? info.height : kDefaultSide, 1, kMaxSide);
    // The smaller ratio keeps the aspect: a 612 × 792 crop in 96 × 96 gives 96/792, about 0.121,
    // so 74 × 96 pixels.
    const double scale = std::min(maxWidth / crop.Width, maxHeight / crop.Height);
    const int width = std::max(1, static_cast<int>(std::lround(crop.Width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(crop.Height * scale)));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Page space has y upwards; the played page's cairo space starts at the media box's top.
    cairo_scale(cr, scale, scale);
    // Applied after the scale, so in page units, it brings the crop box's top-left corner to the
    // origin: media (0, 0, 612, 792) and crop (36, 36, 540, 720) give (-36, -36).
    cairo_translate(cr, -(crop.X - media.X), -(media.Y + media.Height - crop.Y - crop.Height));
    const RectF content = page.ContentBox();
    corvane::emf::PlayOptions options;
    options.x = content.X;
    options.y = media.Height - content.Y - content.Height;
    options.width = content.Width;
    options.height = content.Height;
    corvane::emf::play(*metafile, cr, options);
    cairo_destroy(cr);
    // Pending drawing must reach the surface before its pixels are read directly.
    cairo_surface_flush(surface);

    std::string rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // RGB24 keeps each pixel as a native-endian xRGB word, so the shifts pick R, G and B on
        // any byte order; the top byte is unused.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            rgb += static_cast<char>((row[x] >> 16) & 0xFF);
            rgb += static_cast<char>((row[x] >> 8) & 0xFF);
            rgb += static_cast<char>(row[x] & 0xFF);
        }
    }
    cairo_surface_destroy(surface);

    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, rgb);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

} // namespace pdf::detail
