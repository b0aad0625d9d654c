#pragma once
// Lengths in the markup: twentieths of a point by default, or a number with a unit ("12pt",
// "1in", "2.5cm", "10mm", "1pc") as strict files and some writers store them.

#include <optional>
#include <string_view>

#include "outside/office/xml/XmlTree.h"

namespace corvane::office::word {

// The length in points; `unitsPerPoint` says what a bare number counts (20 for twips, 12700 for
// EMU, 2 for half-points, 8 for eighths). Nothing when absent or unreadable.
std::optional<double> parseLength(std::string_view text, double unitsPerPoint);
std::optional<double> lengthAttr(const xml::Element& e, std::string_view name,
                                 double unitsPerPoint = 20);
// A CSS length of a VML style ("72pt", "1in", "96px", "2cm"; bare numbers are pixels at 96 per
// inch), in points. Nothing when unreadable.
std::optional<double> cssLength(std::string_view text);

} // namespace corvane::office::word
