#pragma once
// Writes structured-storage compound files that CompoundFile reads: nested storages, streams and
// the root storage's state bits. Streams shorter than 4096 bytes go into the mini stream, longer
// ones into regular sectors; files of any size get the extra DIFAT sectors they need.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

class CompoundFileWriter {
public:
    // `version` 3 writes 512-byte sectors, 4 writes 4096-byte sectors.
    explicit CompoundFileWriter(int version = 3);
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    void setRootStateBits(uint32_t bits);
    // Creates the storage at `path` ("A\B") and any storage above it that is missing.
    void addStorage(std::string_view path);
    // Adds the stream at `path` ("A\B\name"), creating the storages above it, or replaces the
    // content of a stream already there. Throws std::invalid_argument for an empty path, a
    // name longer than 31 characters, or a path that runs through a stream.
    void addStream(std::string_view path, std::span<const uint8_t> data);

    std::vector<uint8_t> toBytes() const;
    // Writes the file (platform/paths/ReplaceFile.h); throws std::runtime_error when it cannot.
    void save(const std::string& path) const;

private:
    struct Node;
    Node* storageAt(const std::vector<std::u16string>& names, size_t count);

    int version_;
    std::unique_ptr<Node> root_;
};

} // namespace corvane::platform
