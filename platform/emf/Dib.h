#pragma once
// Device-independent bitmaps as records carry them (an info header, an optional colour table and
// the pixel bits), decoded into cairo image surfaces. Every size is checked against the bytes the
// record holds; compressed images are capped so a small record cannot ask for a huge surface.

#include <cstdint>
#include <memory>
#include <span>

#include <cairo.h>

namespace corvane::emf {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The most pixels one decoded bitmap may hold (about 256 MB of ARGB).
inline constexpr uint64_t kMaxDibPixels = 64ull * 1024 * 1024;

struct DibOptions {
    // Keep the fourth byte of 32-bit pixels as premultiplied alpha (alpha-blended sources);
    // otherwise it is ignored and every pixel is opaque.
    bool useAlpha = false;
    // Colours for the 0 and 1 bits of a monochrome bitmap when the colour table is to be
    // replaced (monochrome brushes and blits take the text and background colours).
    bool monoOverride = false;
    uint32_t monoZero = 0;          // COLORREF
    uint32_t monoOne = 0xFFFFFF;    // COLORREF
};

struct Dib {
    SurfacePtr surface; // ARGB32, top row first; null when the bitmap could not be decoded
    int width = 0;
    int height = 0;
    bool bottomUp = false;
};

// Decodes the info header `bmi` and the bits `bits`. Returns a Dib without a surface when the
// header is unknown or the bits do not fit it; never reads outside the spans.
Dib decodeDib(std::span<const uint8_t> bmi, std::span<const uint8_t> bits, const DibOptions& options = {});

} // namespace corvane::emf
