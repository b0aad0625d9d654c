#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

using corvane::platform::toUtf16;
using corvane::platform::toUtf8;

TEST(Utf16, RoundTripsEveryPlane) {
    const std::u16string text = u"Caption \u00e9\u20ac \U0001F600 end";
    EXPECT_EQ(toUtf16(toUtf8(text)), text);
    EXPECT_EQ(toUtf8(u"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf16, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},          // a byte that never starts a sequence
        {"a\xC3", u"a\uFFFD"},               // truncated at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // over-long form of '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xE2\x82", u"\uFFFD\uFFFD"},       // two of three bytes
    };
    for (const auto& c : cases) EXPECT_EQ(toUtf16(c.utf8), c.expected) << c.utf8;
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate
}
