#pragma once
// Reader of structured-storage compound files in the published compound-file binary format:
// versions 3 (512-byte sectors) and 4 (4096-byte sectors), the allocation table with its extra
// DIFAT sectors, the mini stream, and the directory tree of storages and streams.
//
// Storages play the part of folders and streams the part of files. A path inside the file is a
// backslash-separated list of names (a slash separates too); names compare ignoring letter case.
//
// Nothing in the file is trusted: every sector number, chain and size is checked against the
// file, chains that loop are caught, and nothing is allocated beyond what the file can hold. A
// file that breaks the format is rejected with CompoundFileError, never with a crash or a hang.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

class CompoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CompoundEntry {
    enum class Kind { Storage, Stream };
    std::string name; // UTF-8
    Kind kind = Kind::Stream;
    uint64_t size = 0; // streams only
    uint32_t stateBits = 0;
};

class CompoundFile {
public:
    // Opens the file at `path` (a path of this platform) for reading; the file stays open until
    // the object is destroyed. Throws CompoundFileError when it cannot be opened or read.
    static CompoundFile open(const std::string& path);
    // Reads a compound file held in memory.
    static CompoundFile fromBuffer(std::vector<uint8_t> bytes);

    CompoundFile(CompoundFile&&) noexcept;
    CompoundFile& operator=(CompoundFile&&) noexcept;
    ~CompoundFile();

    int version() const;
    // The state bits of the root storage.
    uint32_t rootStateBits() const;

    // The entry at `path`; nothing when an element of the path is missing. An empty path names
    // the root storage.
    std::optional<CompoundEntry> find(std::string_view path) const;
    // The storages and streams directly inside the storage at `storagePath` (empty: the root),
    // in directory order. Throws when there is no such storage.
    std::vector<CompoundEntry> list(std::string_view storagePath = {}) const;
    // The paths of all streams in the file, storage by storage in directory order.
    std::vector<std::string> streamPaths() const;
    // The whole content of the stream at `path`. Throws when there is no such stream or its
    // data does not lie within the file.
    std::vector<uint8_t> readStream(std::string_view path) const;

private:
    struct Impl;
    explicit CompoundFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace corvane::platform
