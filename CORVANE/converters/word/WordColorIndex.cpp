#include "CORVANE/converters/word/WordColorIndex.h"

namespace corvane::converters::word {

namespace {

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

// Indexes 1 to 16: black, blue, turquoise, bright green, pink, red, yellow, white, dark blue,
// teal, green, violet, dark red, dark yellow, grey 50 %, grey 25 %.
constexpr uint32_t kColors[16] = {
    Rgb(0, 0, 0),     Rgb(0, 0, 255),     Rgb(0, 255, 255), Rgb(0, 255, 0),
    Rgb(255, 0, 255), Rgb(255, 0, 0),     Rgb(255, 255, 0), Rgb(255, 255, 255),
    Rgb(0, 0, 128),   Rgb(0, 128, 128),   Rgb(0, 128, 0),   Rgb(128, 0, 128),
    Rgb(128, 0, 0),   Rgb(128, 128, 0),   Rgb(128, 128, 128), Rgb(192, 192, 192)};

} // namespace

std::optional<uint32_t> ColorOfIndex(int index) {
    if (index == 0) index = 1;
    if (index < 1 || index > 16) return std::nullopt;
    return kColors[index - 1];
}

} // namespace corvane::converters::word
