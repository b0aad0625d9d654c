/*
 * Checks that Guid::create yields distinct 38-character braced texts with upper-case hex digits,
 * that parse accepts mixed case and toString upper-cases it, that the 16-byte form round-trips
 * through fromBytes, and that parse refuses any text that is not exactly one braced GUID.
 */
#include "platform/guid/Guid.h"

#include <set>

#include <gtest/gtest.h>

using corvane::platform::Guid;

TEST(Guid, CreatesDistinctBracedUpperCaseTexts) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto text = Guid::create().toString();
        ASSERT_EQ(text.size(), 38u);
        EXPECT_EQ(text.front(), '{');
        EXPECT_EQ(text.back(), '}');
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Guid, BinaryFormHasLittleEndianLeadingFields) {
    auto g = Guid::parse("{5b7d2e90-3C41-4F8A-9E26-D1A0C7B3E845}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toString(), "{5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E845}");
    // The first three groups appear byte-reversed (5B7D2E90 becomes 90 2E 7D 5B, 3C41 becomes 41
    // 3C), while the last two groups keep their text order.
    std::array<uint8_t, 16> expected{0x90, 0x2E, 0x7D, 0x5B, 0x41, 0x3C, 0x8A, 0x4F,
                                     0x9E, 0x26, 0xD1, 0xA0, 0xC7, 0xB3, 0xE8, 0x45};
    EXPECT_EQ(g->toBytes(), expected);
    EXPECT_EQ(Guid::fromBytes(expected), *g);
}

TEST(Guid, RejectsTextsThatAreNotOneBracedGuid) {
    // Refused in turn: empty, a missing closing brace, no braces, a non-hex digit, a wrong
    // separator and trailing text.
    for (const char* bad : {"", "{5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E845", "5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E845",
                            "{5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E84G}", "{5B7D2E90+3C41-4F8A-9E26-D1A0C7B3E845}",
                            "{5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E845}x"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}
