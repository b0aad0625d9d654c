#pragma once
// The zip container of an Office package, read from memory with libzip under limits that keep a
// hostile file from taking the machine: how many entries, how large each entry and all of them
// together may grow when inflated, and how far an entry may inflate beyond its compressed size
// (zip bombs). Sizes are counted as the data inflates, never taken from the headers on trust.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office {

struct ZipLimits {
    size_t maxEntries = 20'000;
    uint64_t maxEntrySize = 256ull << 20;  // inflated bytes of one entry
    uint64_t maxTotalSize = 1ull << 30;    // inflated bytes of all entries read
    double maxRatio = 200;                 // inflated / compressed, checked past ratioGrace
    uint64_t ratioGrace = 1ull << 20;
};

class ZipReader {
public:
    // Throws PackageError: Damaged when the bytes are not a readable zip, TooLarge past the limits.
    explicit ZipReader(std::vector<uint8_t> bytes, ZipLimits limits = {});
    ~ZipReader();
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;

    // Whether the bytes begin like a zip file (a local header or an empty archive's end record).
    static bool looksLikeZip(std::span<const uint8_t> bytes);

    // Entry names as stored, folders left out.
    const std::vector<std::string>& names() const { return names_; }
    // The entry whose name equals `name` ignoring ASCII letter case, or -1.
    int64_t find(std::string_view name) const;
    // The inflated content of an entry. Throws PackageError (Damaged for a CRC mismatch or broken
    // data, TooLarge past the limits).
    std::vector<uint8_t> read(int64_t index);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> names_;
    std::vector<int64_t> indexes_; // libzip's index of each name
};

} // namespace corvane::office
