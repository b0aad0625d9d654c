#pragma once
// What GetTextMetricsW and GetTextExtentPoint32W answer, in whole device units, and the same
// figures unrounded for layout that works in fractions of a unit.

#include <cstdint>

namespace corvane::gdi {

struct TextMetrics {
    int32_t height = 0;          // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0; // height minus the em
    int32_t externalLeading = 0; // extra space the face asks for between lines
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = 0;
    bool italic = false;
    bool underlined = false;
    bool struckOut = false;
    uint8_t pitchAndFamily = 0;
    uint8_t charSet = 0;
};

struct ExactMetrics {
    double em = 0; // the character height
    double height = 0;
    double ascent = 0;
    double descent = 0;
    double internalLeading = 0;
    double externalLeading = 0;
    double aveCharWidth = 0;
    double maxCharWidth = 0;
    double underlinePosition = 0; // below the baseline, downwards positive
    double underlineThickness = 0;
    double strikeoutPosition = 0; // above the baseline, upwards positive
    double strikeoutThickness = 0;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const Size&) const = default;
};

} // namespace corvane::gdi
