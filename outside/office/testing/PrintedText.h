#pragma once
// Where a printed page put its characters, for tests that check reported positions against the
// page: every character of the page's text-out records (as the office hosts print them: wide
// strings, baseline-aligned, with advances) at its pen position, in points from the top-left.

#include <string>
#include <vector>

#include "platform/emf/Metafile.h"

namespace corvane::office::testing {

struct PrintedChar {
    char16_t c = 0;
    double x = 0;        // the left of the character
    double advance = 0;
    double baseline = 0;
};

std::vector<PrintedChar> printedChars(const emf::Metafile& page);

// The characters whose left edge lies in [left, right) and whose baseline lies in
// (top, bottom], in page order (with a tenth of a point to spare for pixel rounding).
std::u16string textInside(const std::vector<PrintedChar>& chars, double left, double top,
                          double right, double bottom);

} // namespace corvane::office::testing
