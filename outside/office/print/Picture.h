#pragma once
// A picture of a document (a PNG, JPEG or EMF part) checked once, ready to be drawn onto pages at
// any size: PNG and JPEG data are kept as they are (pages carry them compressed); a metafile is
// drawn into pixels at up to 1600 on its longer side and kept as PNG.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace corvane::office::print {

class Picture {
public:
    enum class Format { Jpeg, Png };

    // Decodes by content (the bytes' signature); null for data that is not a picture read here
    // (WMF, TIFF, damaged files). Never throws for bad data.
    static std::shared_ptr<const Picture> decode(std::span<const uint8_t> bytes);

    Format format() const { return format_; }
    int32_t width() const { return width_; }   // pixels
    int32_t height() const { return height_; }
    // The file's bytes.
    const std::vector<uint8_t>& data() const { return data_; }

private:
    Format format_ = Format::Png;
    int32_t width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};

} // namespace corvane::office::print
