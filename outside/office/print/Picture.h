#pragma once
// A picture of a document (a PNG, JPEG, GIF, BMP or EMF part) decoded once, ready to be drawn
// onto pages at any size: JPEG data is kept as it is (pages carry it compressed and the PDF keeps
// it), other formats become pixels; a metafile is drawn at a resolution fitting its size.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace corvane::office::print {

class Picture {
public:
    enum class Format { Pixels, Jpeg };

    // Decodes by content (the bytes' signature); null for data that is not a picture read here
    // (WMF, TIFF, damaged files). Never throws for bad data.
    static std::shared_ptr<const Picture> decode(std::span<const uint8_t> bytes);

    Format format() const { return format_; }
    int32_t width() const { return width_; }   // pixels
    int32_t height() const { return height_; }
    bool hasAlpha() const { return alpha_; }
    // Pixels: rows from the top, blue, green, red, alpha per pixel, alpha premultiplied.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Jpeg: the file's bytes.
    const std::vector<uint8_t>& jpeg() const { return jpeg_; }

private:
    Format format_ = Format::Pixels;
    int32_t width_ = 0, height_ = 0;
    bool alpha_ = false;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> jpeg_;
};

} // namespace corvane::office::print
