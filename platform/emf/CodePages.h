#pragma once
// The 8-bit strings of the text records, decoded with the code page of the selected font's
// character set (Windows-1252 when the set names none), double-byte East Asian pages included.

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::emf {

struct DecodedChar {
    char32_t ch;
    uint8_t bytes; // how many bytes of the string (and entries of its spacing array) it took
};

std::vector<DecodedChar> decodeNarrowText(std::span<const uint8_t> bytes, uint8_t charSet);

} // namespace corvane::emf
