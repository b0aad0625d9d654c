#pragma once
// An enhanced metafile held in memory: its header and its records in file order. Every size,
// count and offset is checked against the record and the file before use; a file that is not a
// metafile is rejected with EmfError, and a damaged tail (a record running past the end, a size
// that is not a multiple of 4 or smaller than 8) ends the record list with a note in damage().

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::emf {

class EmfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RectL {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SizeL {
    int32_t cx = 0, cy = 0;
};

// The fields of the header record (EMR_HEADER) that the system uses.
struct EmfHeader {
    RectL bounds;       // device units, inclusive
    RectL frame;        // 0.01 mm, inclusive
    uint32_t version = 0;
    uint32_t bytes = 0;    // file size the header declares
    uint32_t records = 0;  // record count the header declares
    uint16_t handles = 0;  // object-table size, index 0 reserved
    uint32_t palEntries = 0;
    SizeL device;          // reference device in pixels
    SizeL millimeters;     // reference device in millimetres
    SizeL micrometers;     // reference device in micrometres, when the header carries it (else 0)
    std::u16string description;
};

// One record: its type and its bytes, the 8-byte type-and-size prefix included.
struct EmfRecord {
    uint32_t type = 0;
    std::span<const uint8_t> bytes;

    uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
    // The bytes after the type and size.
    std::span<const uint8_t> params() const { return bytes.subspan(8); }
};

class Metafile {
public:
    // Larger files are refused before anything is read: a printed page is never near this size.
    static constexpr uint64_t kMaxFileBytes = 512ull * 1024 * 1024;
    // Size of the header record's fixed part without its extensions.
    static constexpr uint32_t kBaseHeaderBytes = 88;

    // Reads a whole file; throws EmfError with the reason (cannot open, not a metafile, …).
    static Metafile fromFile(const std::string& path);
    // Takes a buffer; throws EmfError when it is not a metafile.
    static Metafile fromBuffer(std::vector<uint8_t> bytes);

    const EmfHeader& header() const { return header_; }
    // The records in file order, the header first and EMR_EOF (when present) last.
    const std::vector<EmfRecord>& records() const { return records_; }
    // Empty for a sound file; otherwise why the record list stops early.
    const std::string& damage() const { return damage_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    Metafile(Metafile&&) noexcept = default;
    Metafile& operator=(Metafile&&) noexcept = default;

private:
    Metafile() = default;
    std::vector<uint8_t> bytes_;
    EmfHeader header_;
    std::vector<EmfRecord> records_;
    std::string damage_;

    void parse();
    void readHeader();
    void readRecords();
};

} // namespace corvane::emf
