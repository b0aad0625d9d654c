/*
 * Checks decodeNarrowText against a table of cases. Each case decodes a byte string under a font
 * character set and compares both the code points and how many input bytes each character used. A
 * double-byte character must report 2, and a lead byte with nothing after it must become one
 * U+FFFD that used 1 byte.
 */
#include "platform/emf/CodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::emf {
namespace {

TEST(EmfCodePages, NarrowTextDecodesByTheFontCharacterSet)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t charSet;
        std::u32string text;
        std::vector<uint8_t> widths; // bytes per character
    };
    const Case cases[] = {
        {"ANSI", "Caf\xE9 \x80", 0, U"Caf\u00E9 \u20AC", {1, 1, 1, 1, 1, 1}},
        {"symbol stays byte for byte", "\xA7l", 2, U"\u00A7l", {1, 1}},
        {"Shift-JIS double bytes", "a\x82\xA0\x82\xA2", 128, U"a\u3042\u3044", {1, 2, 2}},
        {"Shift-JIS half-width katakana", "\xB1", 128, U"\uFF71", {1}},
        {"Shift-JIS lead byte cut off", "\x82", 128, U"\uFFFD", {1}},
        {"Cyrillic", "\xC0\xE1", 204, U"\u0410\u0431", {1, 1}},
        {"Greek", "\xE1", 161, U"\u03B1", {1}},
        {"Big5", "\xA4\xA4", 136, U"\u4E2D", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        const std::vector<DecodedChar> decoded = decodeNarrowText({data, c.bytes.size()}, c.charSet);
        std::u32string text;
        std::vector<uint8_t> widths;
        // The decoded characters are split into two lists so that a wrong width is reported apart
        // from wrong text.
        for (const auto& d : decoded) {
            text += d.ch;
            widths.push_back(d.bytes);
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(widths, c.widths);
    }
}

} // namespace
} // namespace corvane::emf
