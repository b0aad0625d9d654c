/*
 * Reads a compound file, from a path or from an in-memory buffer, and answers lookups of its
 * storages and streams. Loading validates the header and assembles the allocation table from the
 * header's DIFAT entries and any DIFAT sectors. It then reads the directory chain and flattens
 * each storage's sibling tree into an ordered child list. Last, it loads the mini allocation table
 * and the mini stream held by the root entry. After that, queries work on these tables alone:
 * paths resolve through the child lists, and stream bytes come through sector chains. Any
 * inconsistency throws CompoundFileError.
 */
#include "platform/storage/CompoundFile.h"

#include "platform/storage/CompoundFileFormat.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {

using namespace cfb;

namespace {

// Every structural error raised while parsing goes through here, so each message carries the same
// prefix.
[[noreturn]] void fail(const std::string& what) {
    throw CompoundFileError("Corrupt compound file: " + what);
}

// Random access to the bytes of the file, wherever they are held.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Fills `out` from `offset`; throws when the range does not lie within the file.
    void read(uint64_t offset, std::span<uint8_t> out) const {
        if (offset > size() || out.size() > size() - offset)
            fail("data at offset " + std::to_string(offset) + " lies beyond the end of the file");
        readWithin(offset, out);
    }

private:
    virtual void readWithin(uint64_t offset, std::span<uint8_t> out) const = 0;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }

private:
    // read has already checked the range, so the copy stays within bytes_.
    void readWithin(uint64_t offset, std::span<uint8_t> out) const override {
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    }
    std::vector<uint8_t> bytes_;
};

class FileSource final : public Source {
public:
    explicit FileSource(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw CompoundFileError("Cannot open " + path + ": " + std::strerror(errno));
        struct stat st {};
        // Anything other than a regular file is refused. The size is taken once here, and later
        // range checks rely on it.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw CompoundFileError("Cannot open " + path + ": not a regular file");
        }
        size_ = static_cast<uint64_t>(st.st_size);
    }
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t size() const override { return size_; }

private:
    void readWithin(uint64_t offset, std::span<uint8_t> out) const override {
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
            // A short read is continued. A zero or failing read before the span is full means the
            // file no longer matches its recorded size, and the read aborts.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw CompoundFileError("Cannot read the compound file: file changed");
            done += static_cast<size_t>(n);
        }
    }
    int fd_ = -1;
    uint64_t size_ = 0;
};

// One directory record as read. Types other than storage, stream and root are stored as unused,
// with their other fields left at the defaults.
struct DirEntry {
    uint8_t type = entry::kUnused;
    uint32_t left = kNoEntry;
    uint32_t right = kNoEntry;
    uint32_t child = kNoEntry;
    uint32_t stateBits = 0;
    uint32_t startSector = kEndOfChain;
    uint64_t size = 0;
    std::u16string name;
    std::vector<uint32_t> children; // storages: entries directly inside, in tree order
    bool isStorage() const { return type == entry::kStorage || type == entry::kRoot; }
};

} // namespace

// Splits on both slash kinds and drops empty parts. So "\a//b/" gives {"a", "b"}, and an empty
// path gives no parts, which resolve treats as the root. The bound start <= size lets the last
// part be taken when no separator follows it.
std::vector<std::u16string> cfb::splitPath(std::string_view path) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(toUtf16(path.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// Parsed state shared by all queries. load fills it in order, and the query methods only read it.
struct CompoundFile::Impl {
    std::unique_ptr<Source> source;
    int version = 3;
    uint32_t sectorSize = 512;
    uint64_t sectorCount = 0; // sectors present in the file; the last may be partial
    // fat maps each regular sector to the next one in its chain; miniFat does the same for mini
    // sectors inside miniStream.
    std::vector<uint32_t> fat;
    std::vector<uint32_t> miniFat;
    std::vector<uint8_t> miniStream;
    std::vector<DirEntry> entries;

    void load();
    void readHeader(std::span<uint8_t> header);
    void loadFat(std::span<const uint8_t> header);
    void loadDirectory(uint32_t firstSector);
    void linkTree(uint32_t storage);

    // The sectors of the chain from `start` in `table`, at most `limit` of them.
    std::vector<uint32_t> chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit,
                                const char* what) const;
    void readSector(uint32_t sector, std::span<uint8_t> out) const;
    // The first `size` bytes of the chain from `start`, in regular or mini sectors.
    std::vector<uint8_t> readData(uint32_t start, uint64_t size, bool mini, const char* what) const;
    // Every sector of a regular chain, whole.
    std::vector<uint8_t> readWholeChain(uint32_t start, const char* what) const;
    std::optional<uint32_t> resolve(std::string_view path) const;
    CompoundEntry describe(uint32_t index) const;
};

void CompoundFile::Impl::load() {
    std::vector<uint8_t> header(kHeaderSize);
    // The size is checked before reading, so a short input gets this message rather than the
    // generic out-of-range one.
    if (source->size() < kHeaderSize) throw CompoundFileError("Not a compound file: too short");
    source->read(0, header);
    readHeader(header);
    loadFat(header);
    // The order matters. readHeader sets the sector size and count that loadFat and every sector
    // read depend on, and the directory chain needs the allocation table.
    loadDirectory(readU32(header, header::kFirstDirectorySector));

    uint32_t firstMiniFat = readU32(header, header::kFirstMiniFatSector);
    // A start of end-of-chain or free means there is no mini table. miniFat then stays empty, and
    // any mini chain fails in chain.
    if (firstMiniFat != kEndOfChain && firstMiniFat != kFreeSector) {
        auto bytes = readWholeChain(firstMiniFat, "mini allocation table");
        miniFat.resize(bytes.size() / 4);
        for (size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = readU32(bytes, 4 * i);
    }
    // loadDirectory guarantees at least one entry and that entry 0 is the root, so this index is
    // valid.
    const DirEntry& root = entries[0];
    // The mini stream is the root's data, always read from regular sectors whatever its size.
    if (root.size > 0) miniStream = readData(root.startSector, root.size, false, "mini stream");
}

void CompoundFile::Impl::readHeader(std::span<uint8_t> header) {
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header.begin()))
        throw CompoundFileError("Not a compound file: bad signature");
    version = readU16(header, header::kMajorVersion);
    uint16_t shift = readU16(header, header::kSectorShift);
    // Only 512-byte sectors with version 3 and 4096-byte sectors with version 4 are accepted.
    if (!((version == 3 && shift == 9) || (version == 4 && shift == 12)))
        fail("unsupported version " + std::to_string(version) + " with sector shift " +
             std::to_string(shift));
    if (readU16(header, header::kByteOrder) != 0xFFFE) fail("bad byte order mark");
    if (readU16(header, header::kMiniSectorShift) != 6) fail("mini sector size is not 64");
    if (readU32(header, header::kMiniStreamCutoff) != kMiniStreamCutoff)
        fail("mini stream cut-off is not 4096");
    sectorSize = 1u << shift;
    uint64_t fileSize = source->size();
    // The first sector-sized slot holds the header, and a trailing partial sector counts. With
    // 512-byte sectors, 1536 bytes give (1024 + 511) / 512 = 2 sectors, and 1600 bytes give 3.
    sectorCount =
        fileSize <= sectorSize ? 0 : (fileSize - sectorSize + sectorSize - 1) / sectorSize;
    // The cap keeps every counted sector number within the regular range.
    sectorCount = std::min<uint64_t>(sectorCount, uint64_t{kMaxRegularSector} + 1);
}

void CompoundFile::Impl::loadFat(std::span<const uint8_t> header) {
    uint32_t fatCount = readU32(header, header::kFatSectorCount);
    // Bounding the count by the file's sectors also bounds the reserve and the table built below.
    if (fatCount > sectorCount) fail("more allocation-table sectors than the file holds");

    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    // The header itself lists the first FAT sectors; only the rest come from DIFAT sectors.
    for (size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(readU32(header, header::kDifat + 4 * i));
    // Each extra DIFAT sector lists sectorSize/4 - 1 more FAT sectors and then the next DIFAT
    // sector, so the loop ends after fatCount / (sectorSize/4 - 1) sectors even if they loop.
    const size_t perDifat = sectorSize / 4 - 1;
    std::vector<uint8_t> sector(sectorSize);
    uint32_t next = readU32(header, header::kFirstDifatSector);
    while (fatSectors.size() < fatCount) {
        if (next == kEndOfChain || next == kFreeSector)
            fail("the DIFAT lists fewer allocation-table sectors than the header counts");
        readSector(next, sector);
        for (size_t i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(readU32(sector, 4 * i));
        // The last four bytes of a DIFAT sector name the next DIFAT sector.
        next = readU32(sector, 4 * perDifat);
    }

    const size_t perSector = sectorSize / 4;
    // Each FAT sector holds sectorSize / 4 entries, so two 512-byte sectors give a table of 256
    // entries.
    fat.resize(fatSectors.size() * perSector);
    for (size_t i = 0; i < fatSectors.size(); ++i) {
        readSector(fatSectors[i], sector);
        for (size_t j = 0; j < perSector; ++j)
            fat[i * perSector + j] = readU32(sector, 4 * j);
    }
}

void CompoundFile::Impl::loadDirectory(uint32_t firstSector) {
    auto bytes = readWholeChain(firstSector, "directory");
    // Bytes left over after the last whole entry are ignored.
    size_t count = bytes.size() / kDirEntrySize;
    if (count == 0) fail("the directory is empty");
    entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        std::span<const uint8_t> raw(bytes.data() + i * kDirEntrySize, kDirEntrySize);
        DirEntry& e = entries[i];
        e.type = raw[entry::kType];
        // Entries of any other type stay as unused slots, so the indices still match the directory
        // links.
        if (e.type != entry::kStorage && e.type != entry::kStream && e.type != entry::kRoot) {
            e.type = entry::kUnused;
            continue;
        }
        e.left = readU32(raw, entry::kLeftSibling);
        e.right = readU32(raw, entry::kRightSibling);
        e.child = readU32(raw, entry::kChild);
        e.stateBits = readU32(raw, entry::kStateBits);
        e.startSector = readU32(raw, entry::kStartSector);
        e.size = readU64(raw, entry::kStreamSize);
        // Version 3 files may leave garbage in the high half of the size.
        if (version == 3) e.size &= 0xFFFFFFFFu;
        uint16_t nameBytes = readU16(raw, entry::kNameLength);
        // The stored length counts bytes, including the terminating null. It must be even and at
        // most the longest name plus its terminator.
        if (nameBytes > 2 * (kMaxNameLength + 1) || nameBytes % 2 != 0)
            fail("directory entry " + std::to_string(i) + " has a bad name length");
        // Reads at most nameBytes / 2 - 1 characters and stops early at a null, so a length of 10
        // yields up to 4 characters.
        for (size_t k = 0; k + 1 < nameBytes / 2u; ++k) {
            char16_t c = readU16(raw, entry::kName + 2 * k);
            if (c == 0) break;
            e.name.push_back(c);
        }
    }
    if (entries[0].type != entry::kRoot) fail("the first directory entry is not the root storage");
    linkTree(0);
}

// Walks the sibling tree of every storage from the root, in order, recording each storage's
// children. Every entry may be reached once only, which also ends any loop in the links.
void CompoundFile::Impl::linkTree(uint32_t rootIndex) {
    // The root is marked seen first, so a link back to it fails; enter would also reject it by
    // type.
    std::vector<bool> seen(entries.size());
    seen[rootIndex] = true;
    std::vector<uint32_t> storages{rootIndex};
    std::vector<uint32_t> stack;
    auto enter = [&](uint32_t id) {
        if (id >= entries.size()) fail("directory link " + std::to_string(id) + " out of range");
        if (seen[id]) fail("directory tree reaches entry " + std::to_string(id) + " twice");
        if (entries[id].type != entry::kStorage && entries[id].type != entry::kStream)
            fail("directory link to unused entry " + std::to_string(id));
        seen[id] = true;
    };
    while (!storages.empty()) {
        uint32_t storage = storages.back();
        storages.pop_back();
        uint32_t cur = entries[storage].child;
        // An in-order walk with an explicit stack: descend left, take the entry, then continue
        // right. This gives each storage's children in tree order, without recursion whose depth
        // depends on the file.
        while (cur != kNoEntry || !stack.empty()) {
            while (cur != kNoEntry) {
                enter(cur);
                stack.push_back(cur);
                cur = entries[cur].left;
            }
            cur = stack.back();
            stack.pop_back();
            entries[storage].children.push_back(cur);
            // Child storages are queued for their own walk; the stack is empty again when this
            // storage's walk ends.
            if (entries[cur].type == entry::kStorage) storages.push_back(cur);
            cur = entries[cur].right;
        }
    }
}

std::vector<uint32_t> CompoundFile::Impl::chain(const std::vector<uint32_t>& table, uint32_t start,
                                                uint64_t limit, const char* what) const {
    // A chain that holds a sector twice loops. The walk is bounded by the table's size, and the
    // check costs the chain's length rather than the table's, so reading many short streams of a
    // large file stays cheap.
    std::vector<uint32_t> sectors;
    // The limit stops the walk once enough sectors are collected for the caller's size.
    for (uint32_t cur = start; cur != kEndOfChain && sectors.size() < limit; cur = table[cur]) {
        // The check runs before table[cur] is read, so a bad link never indexes past the table.
        if (cur > kMaxRegularSector || cur >= table.size())
            fail(std::string(what) + ": sector chain leaves the allocation table at " +
                 std::to_string(cur));
        // A chain longer than the table must repeat a sector, so this stops an endless loop before
        // the sort.
        if (sectors.size() == table.size()) fail(std::string(what) + ": sector chain loops");
        sectors.push_back(cur);
    }
    // Duplicates are found by sorting a copy of the collected chain, which costs the chain's
    // length rather than the table's.
    auto sorted = sectors;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fail(std::string(what) + ": sector chain loops");
    return sectors;
}

void CompoundFile::Impl::readSector(uint32_t sector, std::span<uint8_t> out) const {
    if (sector >= sectorCount)
        fail("sector " + std::to_string(sector) + " lies beyond the end of the file");
    // Sector n starts at (n + 1) * sectorSize, past the header slot. For a partial last sector,
    // Source::read still refuses a range past the end.
    source->read((uint64_t{sector} + 1) * sectorSize, out);
}

std::vector<uint8_t> CompoundFile::Impl::readData(uint32_t start, uint64_t size, bool mini,
                                                  const char* what) const {
    const uint64_t unit = mini ? kMiniSectorSize : sectorSize;
    // Units are rounded up. 5000 bytes in 512-byte sectors need 9 full sectors plus one, so 10,
    // and the last part is 5000 - 4608 = 392 bytes.
    const uint64_t needed = size / unit + (size % unit != 0);
    auto sectors = chain(mini ? miniFat : fat, start, needed, what);
    // A chain that ends early cannot hold the declared size.
    if (sectors.size() < needed) fail(std::string(what) + ": size exceeds its sector chain");
    // Now size <= sectors.size() * unit, and the chain lies within the table.
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < sectors.size(); ++i) {
        uint64_t at = i * unit;
        std::span<uint8_t> part(out.data() + at, std::min(unit, size - at));
        if (!mini) {
            readSector(sectors[i], part);
            continue;
        }
        // Mini sectors are offsets into the mini stream already loaded, so they are copied from
        // memory rather than read from the file.
        uint64_t from = uint64_t{sectors[i]} * kMiniSectorSize;
        if (from > miniStream.size() || part.size() > miniStream.size() - from)
            fail(std::string(what) + ": mini sector beyond the mini stream");
        std::memcpy(part.data(), miniStream.data() + from, part.size());
    }
    return out;
}

std::vector<uint8_t> CompoundFile::Impl::readWholeChain(uint32_t start, const char* what) const {
    // Only the table size bounds the walk, as directory and mini-table chains carry no size of
    // their own.
    auto sectors = chain(fat, start, std::numeric_limits<uint64_t>::max(), what);
    std::vector<uint8_t> out(sectors.size() * sectorSize);
    for (size_t i = 0; i < sectors.size(); ++i)
        readSector(sectors[i], std::span<uint8_t>(out.data() + i * sectorSize, sectorSize));
    return out;
}

std::optional<uint32_t> CompoundFile::Impl::resolve(std::string_view path) const {
    // Index 0 is the root, so an empty path, or one of separators only, resolves to the root.
    uint32_t cur = 0;
    for (const auto& name : splitPath(path)) {
        // A stream cannot have children, so a path that passes through one finds nothing.
        if (!entries[cur].isStorage()) return std::nullopt;
        const auto& children = entries[cur].children;
        auto it = std::find_if(children.begin(), children.end(),
                               [&](uint32_t id) { return namesEqual(entries[id].name, name); });
        if (it == children.end()) return std::nullopt;
        cur = *it;
    }
    return cur;
}

CompoundEntry CompoundFile::Impl::describe(uint32_t index) const {
    const DirEntry& e = entries[index];
    CompoundEntry out;
    out.name = toUtf8(e.name);
    out.kind = e.isStorage() ? CompoundEntry::Kind::Storage : CompoundEntry::Kind::Stream;
    // Storages report size 0 whatever their directory record holds.
    out.size = e.isStorage() ? 0 : e.size;
    out.stateBits = e.stateBits;
    return out;
}

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::~CompoundFile() = default;

// Only parse errors get the path prefix. FileSource's own errors already name the path and are
// thrown before the try.
CompoundFile CompoundFile::open(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->source = std::make_unique<FileSource>(path);
    try {
        impl->load();
    } catch (const CompoundFileError& e) {
        throw CompoundFileError(path + ": " + e.what());
    }
    return CompoundFile(std::move(impl));
}

CompoundFile CompoundFile::fromBuffer(std::vector<uint8_t> bytes) {
    auto impl = std::make_unique<Impl>();
    impl->source = std::make_unique<MemorySource>(std::move(bytes));
    // Errors from a buffer carry no path prefix.
    impl->load();
    return CompoundFile(std::move(impl));
}

int CompoundFile::version() const {
    return impl_->version;
}

uint32_t CompoundFile::rootStateBits() const {
    return impl_->entries[0].stateBits;
}

std::optional<CompoundEntry> CompoundFile::find(std::string_view path) const {
    auto index = impl_->resolve(path);
    if (!index) return std::nullopt;
    return impl_->describe(*index);
}

std::vector<CompoundEntry> CompoundFile::list(std::string_view storagePath) const {
    auto index = impl_->resolve(storagePath);
    // A path that names a stream or nothing is an error here, whereas find returns nothing for it.
    if (!index || !impl_->entries[*index].isStorage())
        throw CompoundFileError("No storage named \"" + std::string(storagePath) + "\"");
    std::vector<CompoundEntry> out;
    for (uint32_t child : impl_->entries[*index].children)
        out.push_back(impl_->describe(child));
    return out;
}

std::vector<std::string> CompoundFile::streamPaths() const {
    std::vector<std::string> out;
    // Each storage is reached once (the directory was checked for loops when it was read).
    std::vector<std::pair<uint32_t, std::string>> pending{{0, std::string()}};
    // Storages are expanded last in, first out, and names are joined with a backslash, as in
    // "Sub\Data".
    while (!pending.empty()) {
        auto [storage, prefix] = std::move(pending.back());
        pending.pop_back();
        for (uint32_t child : impl_->entries[storage].children) {
            std::string path = prefix + toUtf8(impl_->entries[child].name);
            if (impl_->entries[child].isStorage())
                pending.emplace_back(child, path + "\\");
            else
                out.push_back(std::move(path));
        }
    }
    return out;
}

std::vector<uint8_t> CompoundFile::readStream(std::string_view path) const {
    auto index = impl_->resolve(path);
    // The root and other storages are refused; only stream entries have data to read.
    if (!index || impl_->entries[*index].type != entry::kStream)
        throw CompoundFileError("No stream named \"" + std::string(path) + "\"");
    const DirEntry& e = impl_->entries[*index];
    // An empty stream returns at once, without following its start sector.
    if (e.size == 0) return {};
    // Streams under the cut-off come from the mini stream and larger ones from regular sectors:
    // 4095 bytes use mini sectors, while 4096 bytes use regular ones.
    return impl_->readData(e.startSector, e.size, e.size < kMiniStreamCutoff, "stream");
}

} // namespace corvane::platform
