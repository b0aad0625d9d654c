#pragma once
// Text in memory crosses interfaces as UTF-16 (std::u16string); files and the "current code page"
// are UTF-8. Ill-formed input never throws: each bad sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace corvane::platform {

std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view utf8);

// The code point that starts at byte `i` of `utf8` (which must lie inside it); moves `i` past it.
// An ill-formed sequence gives U+FFFD and moves on by one byte.
char32_t decodeUtf8(std::string_view utf8, size_t& i);

// Appends the UTF-8 form of one code point (U+FFFD for surrogates and values past U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

} // namespace corvane::platform
