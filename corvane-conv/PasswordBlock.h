#pragma once
// The enciphered password blocks of the meta-job: 514 bytes (a 16-bit count, then 256 UTF-16
// code units holding the zero-terminated password), RC4-enciphered under a fixed key that the
// writer of the meta-job uses too.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::conv {

// The password held in an enciphered block; empty for no bytes. A block shorter than 514 bytes
// gives what it holds, cut at its end.
std::u16string DecipherPassword(std::vector<uint8_t> block);

// The block for `password` as the meta-job's writer makes it (fixtures and tests use it).
std::vector<uint8_t> EncipherPassword(const std::u16string& password);

} // namespace corvane::conv
