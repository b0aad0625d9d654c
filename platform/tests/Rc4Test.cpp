/*
 * Checks rc4Apply against known key, plaintext and ciphertext triples, that applying it a second
 * time with the same key restores the plaintext, and that an empty key leaves the data as is.
 */
#include "platform/crypto/Rc4.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using corvane::platform::rc4Apply;

namespace {
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
} // namespace

TEST(Rc4, MatchesPublishedTestVectors) {
    struct Case {
        const char* key;
        const char* plain;
        std::vector<uint8_t> cipher;
    } cases[] = {
        {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
        {"Secret", "Attack at dawn",
         {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
    };
    for (const auto& c : cases) {
        auto data = bytes(c.plain);
        auto key = bytes(c.key);
        // rc4Apply works in place, so the same buffer goes from plaintext to ciphertext and then
        // back again.
        rc4Apply(key, data);
        EXPECT_EQ(data, c.cipher) << c.key;
        rc4Apply(key, data);
        EXPECT_EQ(data, bytes(c.plain)) << c.key;
    }
}

TEST(Rc4, EmptyKeyLeavesDataAlone) {
    auto data = bytes("unchanged");
    rc4Apply({}, data);
    EXPECT_EQ(data, bytes("unchanged"));
}
