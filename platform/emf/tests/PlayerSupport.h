#pragma once
// Helpers for the player's tests: render a metafile to PDF bytes or to an image, and read the
// text of a PDF back with pdftotext (run with an argument vector, never through a shell).

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace corvane::emf::test {

// Little-endian parameter bytes for records the writer has no call for.
struct Params {
    std::vector<uint8_t> bytes;
    Params& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Params& i32(int32_t v) { return u32(uint32_t(v)); }
    Params& u16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    Params& rect(int32_t l, int32_t t, int32_t r, int32_t b) { return i32(l).i32(t).i32(r).i32(b); }
};

struct PdfResult {
    std::vector<uint8_t> bytes;
    PlayReport report;
    cairo_status_t status = CAIRO_STATUS_SUCCESS; // of the surface after finishing
};

// One PDF page of the metafile's frame size.
PdfResult renderPdf(const Metafile& metafile);

// An image of width × height pixels on white with the frame filling it.
struct Image {
    cairo_surface_t* surface = nullptr;
    PlayReport report;
    Image() = default;
    Image(Image&& o) noexcept : surface(o.surface), report(o.report) { o.surface = nullptr; }
    Image(const Image&) = delete;
    ~Image();
    // 0xRRGGBB of a pixel.
    uint32_t rgb(int x, int y) const;
};
Image renderImage(const Metafile& metafile, int width, int height);
// The same image, played first onto a surface whose pixels cannot be read back (as a PDF page's
// cannot), then drawn onto the image.
Image renderImageFromRecording(const Metafile& metafile, int width, int height);

// The text pdftotext finds, in the order the page draws it (so overlapping strings do not
// interleave), or nothing when pdftotext is not installed.
std::optional<std::string> pdfText(const std::vector<uint8_t>& pdf);

// Drops whitespace and invisible characters, so layout differences do not matter.
std::u32string squeeze(const std::u32string& text);
std::u32string toUtf32(const std::string& utf8);

} // namespace corvane::emf::test
