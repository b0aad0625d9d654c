#pragma once
// Word's colour indexes (WdColorIndex) as colours, for the colour of the comments' notes.

#include <cstdint>
#include <optional>

namespace corvane::converters::word {

// The colour (0x00BBGGRR) of colour index 1 to 16; 0 (automatic) counts as 1 (black). Other
// indexes, by author (-1) among them, have none.
std::optional<uint32_t> ColorOfIndex(int index);

} // namespace corvane::converters::word
