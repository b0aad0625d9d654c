#pragma once
// Layout constants and little-endian helpers of the compound-file binary format, shared by the
// reader and the writer. Internal to platform/storage.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform::cfb {

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Special sector numbers.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// "No entry" in the directory's sibling and child links.
inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;

inline constexpr size_t kHeaderSize = 512;
inline constexpr size_t kHeaderDifatEntries = 109;
inline constexpr size_t kDirEntrySize = 128;
inline constexpr size_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;
// Longest entry name in UTF-16 code units, without the terminating zero.
inline constexpr size_t kMaxNameLength = 31;

// Header field offsets.
namespace header {
inline constexpr size_t kMinorVersion = 24;
inline constexpr size_t kMajorVersion = 26;
inline constexpr size_t kByteOrder = 28;
inline constexpr size_t kSectorShift = 30;
inline constexpr size_t kMiniSectorShift = 32;
inline constexpr size_t kDirectorySectorCount = 40;
inline constexpr size_t kFatSectorCount = 44;
inline constexpr size_t kFirstDirectorySector = 48;
inline constexpr size_t kMiniStreamCutoff = 56;
inline constexpr size_t kFirstMiniFatSector = 60;
inline constexpr size_t kMiniFatSectorCount = 64;
inline constexpr size_t kFirstDifatSector = 68;
inline constexpr size_t kDifatSectorCount = 72;
inline constexpr size_t kDifat = 76;
} // namespace header

// Directory entry field offsets and object types.
namespace entry {
inline constexpr size_t kName = 0;
inline constexpr size_t kNameLength = 64;
inline constexpr size_t kType = 66;
inline constexpr size_t kColor = 67;
inline constexpr size_t kLeftSibling = 68;
inline constexpr size_t kRightSibling = 72;
inline constexpr size_t kChild = 76;
inline constexpr size_t kStateBits = 96;
inline constexpr size_t kStartSector = 116;
inline constexpr size_t kStreamSize = 120;

inline constexpr uint8_t kUnused = 0;
inline constexpr uint8_t kStorage = 1;
inline constexpr uint8_t kStream = 2;
inline constexpr uint8_t kRoot = 5;
inline constexpr uint8_t kBlack = 1;
} // namespace entry

inline uint16_t readU16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t readU32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint64_t readU64(std::span<const uint8_t> b, size_t at) {
    return readU32(b, at) | (static_cast<uint64_t>(readU32(b, at + 4)) << 32);
}
inline void writeU16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void writeU32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void writeU64(std::span<uint8_t> b, size_t at, uint64_t v) {
    writeU32(b, at, static_cast<uint32_t>(v));
    writeU32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Upper-case form of one UTF-16 code unit for name comparison (ASCII and Latin-1 letters).
inline char16_t foldName(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

inline bool namesEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldName(a[i]) != foldName(b[i])) return false;
    return true;
}

// The order of siblings in a storage's tree: shorter names first, then by upper-case code units.
inline bool nameLess(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (foldName(a[i]) != foldName(b[i])) return foldName(a[i]) < foldName(b[i]);
    return false;
}

// Splits a path inside a compound file ("Storage\Sub\Stream"; slashes also separate, since no
// entry name may hold one) into its UTF-16 components, dropping empty ones.
std::vector<std::u16string> splitPath(std::string_view path);

} // namespace corvane::platform::cfb
