#pragma once
// The product's data archives: compound files whose storages are folders and whose streams are
// files. When bit 1 (0x1) of the root storage's state bits is set, every stream is enciphered
// with RC4, keyed with the bytes of the key text and started afresh for each stream.

#include "platform/storage/CompoundFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// The key of the product's archives.
inline constexpr std::string_view kDataArchiveKey = "{5B7D2E90-3C41-4F8A-9E26-D1A0C7B3E845}";
// Root state bit: the streams are enciphered.
inline constexpr uint32_t kDataArchiveEncrypted = 0x1;

class DataArchive {
public:
    // Opens the archive at `path` (a system path) and records the root's state bits; false when
    // it is missing or not a readable compound file. Streams are deciphered with `key`.
    bool Open(const std::string& path, std::string_view key);
    void Close();
    bool IsOpen() const { return file_.has_value(); }
    uint32_t StateBits() const { return stateBits_; }

    // The whole content of the stream `name`, a backslash-separated path whose last component
    // is the stream ("\interface.xml", "Storage\file"); deciphered when the archive is marked
    // enciphered and the key is not empty. Nothing when the stream cannot be read.
    std::optional<std::vector<uint8_t>> ReadStream(std::string_view name) const;

private:
    std::optional<platform::CompoundFile> file_;
    std::string key_;
    uint32_t stateBits_ = 0;
};

// Writes an archive at `path` (a path of this platform) holding `streams` (name, content). With
// a key, the root is marked enciphered and every stream enciphered with it. Used by the build to
// make the installed archives. Throws std::runtime_error when the file cannot be written.
void WriteDataArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams,
                      std::string_view key);

} // namespace corvane
