#pragma once
// RC4 with the standard key schedule. Every caller that enciphers or deciphers with RC4 uses this
// one function; the cipher is symmetric, so it serves both ways.

#include <cstdint>
#include <span>

namespace corvane::platform {

// Applies the key stream of `key` to `data` in place, starting a fresh cipher state.
// An empty key leaves `data` unchanged.
void rc4Apply(std::span<const uint8_t> key, std::span<uint8_t> data);

} // namespace corvane::platform
