/*
 * Loads a metafile from a path or a buffer and splits it into a checked header and a list of
 * records whose spans point into the owned byte buffer. fromFile checks the path and the file size
 * before reading, then hands the bytes to fromBuffer. fromBuffer keeps the bytes and runs parse:
 * readHeader first, which throws on anything that is not a metafile, then readRecords. readRecords
 * walks the size-prefixed records and ends on damage with a note rather than throwing.
 */
#include "platform/emf/Metafile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {

namespace {

std::string offsetText(size_t offset)
{
    return "offset " + std::to_string(offset);
}

} // namespace

Metafile Metafile::fromFile(const std::string& path)
{
    std::error_code ec;
    // The error_code form of status does not throw. A missing path and a failed status both report
    // "no such file".
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        throw EmfError("cannot open " + path + ": no such file");
    if (!std::filesystem::is_regular_file(status))
        throw EmfError("cannot open " + path + ": not a regular file");

    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EmfError("cannot open " + path);
    in.seekg(0, std::ios::end);
    // The length comes from seeking to the end. It is checked against kMaxFileBytes before any
    // buffer is allocated.
    const std::streamoff length = in.tellg();
    if (length < 0)
        throw EmfError("cannot read " + path);
    if (static_cast<uint64_t>(length) > kMaxFileBytes)
        throw EmfError("not read: " + path + " is larger than " + std::to_string(kMaxFileBytes) +
                       " bytes");
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file skips the read and goes on to fromBuffer, which rejects it as too short for a
    // header.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        throw EmfError("cannot read " + path);
    try {
        return fromBuffer(std::move(bytes));
    } catch (const EmfError& e) {
        // Parse errors are thrown again with the path in front.
        throw EmfError(path + ": " + e.what());
    }
}

Metafile Metafile::fromBuffer(std::vector<uint8_t> bytes)
{
    if (bytes.size() > kMaxFileBytes)
        throw EmfError("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    Metafile m;
    m.bytes_ = std::move(bytes);
    m.parse();
    return m;
}

void Metafile::parse()
{
    readHeader();
    readRecords();
}

void Metafile::readHeader()
{
    const RecordReader file(bytes_);
    // The 88-byte base header must fit before any field is read. The declared size must then cover
    // it, be a multiple of 4 and lie inside the file.
    if (!file.has(0, kBaseHeaderBytes))
        throw EmfError("not an enhanced metafile: too short for a header record");
    if (file.u32(0) != EMR_HEADER)
        throw EmfError("not an enhanced metafile: the first record is not a header");
    const uint32_t headerSize = file.u32(4);
    if (headerSize < kBaseHeaderBytes || headerSize % 4 != 0 || !file.has(0, headerSize))
        throw EmfError("not an enhanced metafile: header size " + std::to_string(headerSize) +
                       " is not valid");
    // Every read below goes through a reader bounded by the header record, so no field can come
    // from the next record.
    const RecordReader h = file.sub(0, headerSize);
    if (h.u32(40) != kEmfSignature)
        throw EmfError("not an enhanced metafile: wrong signature");

    EmfHeader& hd = header_;
    hd.bounds = h.rectL(8);
    hd.frame = h.rectL(24);
    hd.version = h.u32(44);
    hd.bytes = h.u32(48);
    hd.records = h.u32(52);
    hd.handles = h.u16(56);
    const uint32_t descriptionChars = h.u32(60);
    const uint32_t descriptionOffset = h.u32(64);
    hd.palEntries = h.u32(68);
    hd.device = h.sizeL(72);
    hd.millimeters = h.sizeL(80);

    // The fixed part ends where the record ends, or earlier where variable data placed inside the
    // record begins; only the extension fields that lie wholly before that are read.
    uint32_t fixedEnd = headerSize;
    // Example: in a 108-byte header whose description starts at 100, the fixed part ends at 100.
    // The micrometres field at 100..107 is then not read and stays 0.
    if (descriptionChars != 0 && descriptionOffset >= kBaseHeaderBytes)
        fixedEnd = std::min(fixedEnd, descriptionOffset);
    // The pixel-format size and offset at 88 and 92 are read only when the fixed part reaches 100.
    if (fixedEnd >= 100) {
        const uint32_t pixelFormatBytes = h.u32(88);
        const uint32_t pixelFormatOffset = h.u32(92);
        if (pixelFormatBytes != 0 && pixelFormatOffset >= kBaseHeaderBytes)
            fixedEnd = std::min(fixedEnd, pixelFormatOffset);
    }
    if (fixedEnd >= 108)
        hd.micrometers = h.sizeL(100);

    // A description that does not lie inside the header record is left out, not trusted.
    if (descriptionChars != 0 && descriptionOffset >= kBaseHeaderBytes &&
        h.has(descriptionOffset, uint64_t{descriptionChars} * 2))
        hd.description = h.utf16(descriptionOffset, descriptionChars);
}

void Metafile::readRecords()
{
    const RecordReader file(bytes_);
    const size_t total = bytes_.size();
    // Every record is at least 8 bytes, so the declared count is capped at total/8. A header that
    // overstates the count cannot force a large reservation.
    records_.reserve(std::min<size_t>(header_.records, total / 8));

    size_t pos = 0;
    while (true) {
        // Reaching the exact end without EMR_EOF counts as damage too. The records read so far are
        // kept.
        if (pos == total) {
            damage_ = "the file ends without an end-of-file record (" + offsetText(pos) + ")";
            return;
        }
        if (!file.has(pos, 8)) {
            damage_ = "truncated record prefix at " + offsetText(pos);
            return;
        }
        const uint32_t type = file.u32(pos);
        const uint32_t size = file.u32(pos + 4);
        if (size < 8) {
            damage_ = "record of type " + std::to_string(type) + " at " + offsetText(pos) +
                      " has size " + std::to_string(size) + ", less than 8";
            return;
        }
        if (size % 4 != 0) {
            damage_ = "record of type " + std::to_string(type) + " at " + offsetText(pos) +
                      " has size " + std::to_string(size) + ", not a multiple of 4";
            return;
        }
        if (!file.has(pos, size)) {
            damage_ = "record of type " + std::to_string(type) + " at " + offsetText(pos) +
                      " runs " + std::to_string(pos + size - total) + " bytes past the end";
            return;
        }
        // The span points into bytes_, which the Metafile owns. The header record is stored as the
        // first record.
        records_.push_back(EmfRecord{type, file.span(pos, size)});
        // Bytes after EMR_EOF are never read.
        if (type == EMR_EOF)
            return;
        pos += size;
    }
}

} // namespace corvane::emf
