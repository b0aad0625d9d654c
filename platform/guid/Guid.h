#pragma once
// GUIDs as the rest of the system sees them: the 38-character braced upper-case text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and the 16-byte binary form, whose first three
// fields (4, 2 and 2 bytes) are stored little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    // A new random GUID; throws std::runtime_error when none can be made.
    static Guid create();
    // Parses the braced form (letter case free); nothing when the text is not exactly one.
    static std::optional<Guid> parse(std::string_view text);
    static Guid fromBytes(const std::array<uint8_t, 16>& bytes);

    std::string toString() const;
    std::array<uint8_t, 16> toBytes() const;

    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace corvane::platform
