/*
 * Converts GUIDs between random generation, the braced text form and the 16-byte binary form.
 * create and parse read their bytes in text order, so the first bytes land in the high end of
 * data1, data2 and data3. fromBytes and toBytes instead keep those three fields little-endian, and
 * all four methods copy data4 byte for byte. toString writes the same upper-case braced form that
 * parse accepts.
 */
#include "platform/guid/Guid.h"

#include <cstdio>
#include <stdexcept>

#include <uuid/uuid.h>

namespace corvane::platform {

Guid Guid::create() {
    uuid_t u;
    uuid_generate_random(u);
    // libuuid yields the big-endian (RFC 4122) byte order; the fields read from it directly.
    Guid g;
    g.data1 = (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
    g.data2 = static_cast<uint16_t>((u[4] << 8) | u[5]);
    g.data3 = static_cast<uint16_t>((u[6] << 8) | u[7]);
    for (int i = 0; i < 8; ++i) g.data4[i] = u[8 + i];
    if (g == Guid{}) throw std::runtime_error("no GUID could be generated");
    return g;
}

std::optional<Guid> Guid::parse(std::string_view t) {
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Positions of the hyphens in the braced form.
    for (size_t pos : {9u, 14u, 19u, 24u})
        if (t[pos] != '-') return std::nullopt;
    std::array<uint8_t, 16> be{}; // the digits in text order
    size_t n = 0;
    // Each pass reads a two-digit pair; the extra ++i below moves i past the second digit. The
    // hyphen positions are skipped, which leaves exactly 16 pairs: 4+2+2+2+6. For example,
    // "{01234567-..." gives be[0..3] = 01 23 45 67.
    for (size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) continue;
        int hi = hex(t[i]), lo = hex(t[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        be[n++] = static_cast<uint8_t>(hi * 16 + lo);
        ++i;
    }
    Guid g;
    // From those bytes, data1 becomes 0x01234567, exactly as the text reads.
    g.data1 = (uint32_t(be[0]) << 24) | (uint32_t(be[1]) << 16) | (uint32_t(be[2]) << 8) | be[3];
    g.data2 = static_cast<uint16_t>((be[4] << 8) | be[5]);
    g.data3 = static_cast<uint16_t>((be[6] << 8) | be[7]);
    for (int i = 0; i < 8; ++i) g.data4[i] = be[8 + i];
    return g;
}

Guid Guid::fromBytes(const std::array<uint8_t, 16>& b) {
    Guid g;
    // Bytes 67 45 23 01 also give data1 0x01234567, so toBytes(fromBytes(b)) returns b unchanged.
    g.data1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    g.data2 = static_cast<uint16_t>(b[4] | (b[5] << 8));
    g.data3 = static_cast<uint16_t>(b[6] | (b[7] << 8));
    for (int i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
    return g;
}

std::string Guid::toString() const {
    char buf[40];
    // 38 characters plus the terminator fit in the 40-byte buffer.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2,
                  data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6],
                  data4[7]);
    return buf;
}

std::array<uint8_t, 16> Guid::toBytes() const {
    std::array<uint8_t, 16> b{};
    // Lowest byte first, mirroring fromBytes.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<uint8_t>(data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<uint8_t>(data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = data4[i];
    return b;
}

} // namespace corvane::platform
