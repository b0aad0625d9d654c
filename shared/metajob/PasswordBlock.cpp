/*
 * Converts meta-job passwords to and from fixed-size RC4 blocks keyed with the bytes of a parsed
 * GUID. RC4 is symmetric, so both directions apply the same keystream.
 */
#include "shared/metajob/PasswordBlock.h"

#include "platform/crypto/Rc4.h"
#include "platform/guid/Guid.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr size_t kBlockSize = 514;
constexpr size_t kMaxUnits = 256;

std::array<uint8_t, 16> passwordKey() {
    // The GUID is parsed once, on the first call.
    static const std::array<uint8_t, 16> key =
        platform::Guid::parse("{5A8E3F10-2C47-4B9D-8E61-F07D3A9C2B54}")->toBytes();
    return key;
}

} // namespace

std::u16string DecipherPassword(std::vector<uint8_t> block) {
    if (block.empty()) return {};
    const auto key = passwordKey();
    platform::rc4Apply(key, block);
    const size_t size = std::min(block.size(), kBlockSize);
    std::u16string password;
    // Reading starts past the count, which is never read. In a full 514-byte block the last unit
    // read sits at bytes 512 and 513 and is the 256th.
    for (size_t at = 2; at + 1 < size && password.size() < kMaxUnits; at += 2) {
        const char16_t unit = static_cast<char16_t>(block[at] | block[at + 1] << 8);
        if (unit == 0) break;
        password.push_back(unit);
    }
    return password;
}

std::vector<uint8_t> EncipherPassword(const std::u16string& password) {
    std::vector<uint8_t> block(kBlockSize, 0);
    // The count includes the terminator, so "abc" stores 4. A password of 256 or more units stores
    // 256 with no terminator, written as byte 0 = 0x00 and byte 1 = 0x01.
    const size_t count = std::min(password.size() + 1, kMaxUnits);
    block[0] = static_cast<uint8_t>(count & 0xFF);
    block[1] = static_cast<uint8_t>(count >> 8);
    for (size_t i = 0; i < count && i < password.size(); ++i) {
        block[2 + 2 * i] = static_cast<uint8_t>(password[i] & 0xFF);
        block[3 + 2 * i] = static_cast<uint8_t>(password[i] >> 8);
    }
    const auto key = passwordKey();
    platform::rc4Apply(key, block);
    return block;
}

} // namespace corvane
