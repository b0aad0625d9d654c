/*
 * Applies the document's image options to every image stream of a qpdf document. processImages
 * first collects all image XObjects and the soft masks they use, then decides per image whether to
 * resize, re-encode or both. Only images that readPixels accepts (8-bit RGB or grey without
 * /Decode) are rewritten. Resizing draws the pixels through cairo RGB24 surfaces with a filter
 * chosen from the interpolation mode. JPEG encoding runs the pixels through qpdf's Pl_DCT, with
 * the quality applied to libjpeg by a CompressConfig.
 */
#include "outside/pdf/detail/Images.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <cairo.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_DCT.hh>

#include <jpeglib.h>

namespace pdf::detail {

namespace {

// readPixels accepts data only when it holds exactly width × height × components bytes.
struct Pixels {
    int width = 0, height = 0, components = 0;
    std::string data; // rows of width × components bytes
};

// 8-bit DeviceRGB or DeviceGray images only; anything else is not touched.
bool readPixels(QPDFObjectHandle image, Pixels& out)
{
    QPDFObjectHandle dict = image.getDict();
    // An /ImageMask key that is a boolean rejects the image even when it is false.
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger() ||
        !dict.getKey("/BitsPerComponent").isInteger() ||
        dict.getKey("/BitsPerComponent").getIntValue() != 8 || dict.hasKey("/Decode") ||
        dict.getKey("/ImageMask").isBool())
        return false;
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    if (space.isNameAndEquals("/DeviceRGB"))
        out.components = 3;
    else if (space.isNameAndEquals("/DeviceGray"))
        out.components = 1;
    else
        return false;
    out.width = static_cast<int>(dict.getKey("/Width").getIntValue());
    out.height = static_cast<int>(dict.getKey("/Height").getIntValue());
    if (out.width <= 0 || out.height <= 0)
        return false;
    try {
        // Decoding every filter, DCT included, yields raw samples. A decoding error throws, and
        // the image is then skipped.
        std::shared_ptr<Buffer> buffer = image.getStreamData(qpdf_dl_all);
        out.data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception&) {
        return false;
    }
    // A 10 × 10 RGB image needs exactly 300 bytes; any other length is rejected.
    return out.data.size() == static_cast<size_t>(out.width) * out.height * out.components;
}

// Every mode not listed, including unknown values, falls back to CAIRO_FILTER_GOOD.
cairo_filter_t filterFor(int mode)
{
    switch (mode) {
    case pdfInterpolationNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case pdfInterpolationBilinear: return CAIRO_FILTER_BILINEAR;
    case pdfInterpolationHighQualityBicubic: return CAIRO_FILTER_BEST;
    default: return CAIRO_FILTER_GOOD; // bicubic and high-quality bilinear
    }
}

Pixels resample(const Pixels& in, int width, int height, int mode)
{
    // Grey samples are copied into all three channels; RGB24 ignores the top byte.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, in.width, in.height);
    unsigned char* sp = cairo_image_surface_get_data(source);
    const int sstride = cairo_image_surface_get_stride(source);
    for (int y = 0; y < in.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(sp + static_cast<ptrdiff_t>(y) * sstride);
        const auto* px = reinterpret_cast<const unsigned char*>(in.data.data()) +
                         static_cast<size_t>(y) * in.width * in.components;
        for (int x = 0; x < in.width; ++x) {
            const unsigned char* p = px + static_cast<size_t>(x) * in.components;
            const uint32_t r = p[0], g = in.components == 3 ? p[1] : p[0],
                           b = in.components == 3 ? p[2] : p[0];
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(target);
    // The scale makes the source fill the target, e.g. 200 to 100 pixels wide gives 0.5.
    cairo_scale(cr, static_cast<double>(width) / in.width, static_cast<double>(height) / in.height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filterFor(mode));
    // PAD repeats the edge pixels, so the filter does not blend transparent black in at the
    // borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);

    Pixels out;
    out.width = width;
    out.height = height;
    out.components = in.components;
    out.data.reserve(static_cast<size_t>(width) * height * in.components);
    const unsigned char* tp = cairo_image_surface_get_data(target);
    const int tstride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(tp + static_cast<ptrdiff_t>(y) * tstride);
        for (int x = 0; x < width; ++x) {
            // Back to packed bytes. A grey image keeps only the red channel, which equals the
            // other two because every channel started equal.
            out.data += static_cast<char>((row[x] >> 16) & 0xFF);
            if (in.components == 3) {
                out.data += static_cast<char>((row[x] >> 8) & 0xFF);
                out.data += static_cast<char>(row[x] & 0xFF);
            }
        }
    }
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    return out;
}

// Hooks into Pl_DCT to set the libjpeg quality; TRUE limits the quantisation tables to baseline
// values.
class JpegQuality : public Pl_DCT::CompressConfig {
public:
    explicit JpegQuality(int quality) : quality_(quality) {}
    void apply(jpeg_compress_struct* info) override { jpeg_set_quality(info, quality_, TRUE); }

private:
    int quality_;
};

// Compresses the packed rows into a buffer and returns the JPEG bytes.
std::string jpeg(const Pixels& pixels, int quality)
{
    Pl_Buffer buffer("jpeg");
    JpegQuality config(quality);
    Pl_DCT dct("dct", &buffer, static_cast<JDIMENSION>(pixels.width),
               static_cast<JDIMENSION>(pixels.height), pixels.components,
               pixels.components == 3 ? JCS_RGB : JCS_GRAYSCALE, &config);
    dct.write(reinterpret_cast<const unsigned char*>(pixels.data.data()), pixels.data.size());
    dct.finish();
    std::shared_ptr<Buffer> out = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}

int reducedSize(int size, double factor)
{
    // Factors outside (0, 1), and NaN, leave the size unchanged.
    if (!(factor > 0 && factor < 1))
        return size;
    // 1000 × 0.333 gives 333; 2 × 0.1 rounds to 0, so the result is 1.
    return std::max(1, static_cast<int>(std::lround(size * factor)));
}

} // namespace

void processImages(QPDF& pdf, const CPDFDocumentInfo& info)
{
    const bool toJpeg = info.imageCompression == pdfImageJpeg;
    const bool reduce = info.reduceImages != 0;
    if (!toJpeg && !reduce)
        return;
    // Out-of-range quality settings fall back to 75.
    const int quality = info.imageQuality >= 1 && info.imageQuality <= 100 ? info.imageQuality : 75;

    // Soft masks are reduced with their image and stay lossless.
    std::set<QPDFObjGen> masks;
    // All images are collected before any is judged, so the mask set is complete even for masks
    // that come before their image.
    std::vector<QPDFObjectHandle> images;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
            continue;
        images.push_back(object);
        QPDFObjectHandle mask = object.getDict().getKey("/SMask");
        if (mask.isStream())
            masks.insert(mask.getObjGen());
    }
    for (QPDFObjectHandle image : images) {
        const bool isMask = masks.count(image.getObjGen()) > 0;
        // An image that is already JPEG is re-encoded only when it is resized; with toJpeg off, a
        // resized JPEG is written unfiltered.
        const bool isJpeg = image.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode");
        Pixels pixels;
        const int width = static_cast<int>(image.getDict().getKey("/Width").getIntValueAsInt());
        const int height = static_cast<int>(image.getDict().getKey("/Height").getIntValueAsInt());
        const int newWidth = reduce ? reducedSize(width, info.horizontalFactor) : width;
        const int newHeight = reduce ? reducedSize(height, info.verticalFactor) : height;
        const bool resize = newWidth != width || newHeight != height;
        const bool encode = toJpeg && !isMask && !isJpeg;
        // The check comes before readPixels, so untouched images are never decoded.
        if (!resize && !encode)
            continue;
        // Formats readPixels rejects are left exactly as they were.
        if (!readPixels(image, pixels))
            continue;
        if (resize)
            pixels = resample(pixels, newWidth, newHeight, info.interpolationMode);
        QPDFObjectHandle dict = image.getDict();
        // The old decode parameters belonged to the old filter, and the new stream has none.
        dict.removeKey("/DecodeParms");
        if (toJpeg && !isMask)
            image.replaceStreamData(jpeg(pixels, quality), QPDFObjectHandle::newName("/DCTDecode"),
                                    QPDFObjectHandle::newNull());
        else
            image.replaceStreamData(pixels.data, QPDFObjectHandle::newNull(),
                                    QPDFObjectHandle::newNull());
        // The size is set from the pixels actually written, which holds whether or not they were
        // resampled.
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(pixels.width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(pixels.height));
    }
}

} // namespace pdf::detail
