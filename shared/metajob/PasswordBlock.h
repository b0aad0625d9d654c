#pragma once
// The enciphered password blocks of the meta-job: 514 bytes (a 16-bit count, then 256 UTF-16
// code units holding the zero-terminated password), RC4-enciphered under a fixed key. The
// converters write them and the PDF builder reads them, both through this one pair.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// The password held in an enciphered block; empty for no bytes. A block shorter than 514 bytes
// gives what it holds, cut at its end.
std::u16string DecipherPassword(std::vector<uint8_t> block);

// The block for `password`: at most its first 256 code units, zero-terminated when shorter.
std::vector<uint8_t> EncipherPassword(const std::u16string& password);

} // namespace corvane
