/*
 * Builds a compound file in memory from a tree of Node objects that addStorage and addStream fill,
 * then lays the whole file out in toBytes. toBytes numbers the directory breadth-first and links
 * each storage's sorted children as a balanced tree. It sends streams under 4096 bytes to the mini
 * stream and longer ones to regular sectors through SectorLayout, then places the mini stream, the
 * mini FAT and the directory, and appends the FAT and DIFAT sectors last. Sector n sits at byte
 * offset (n + 1) × sector size, behind the header sector. save writes the result of toBytes with
 * ReplaceFileAtomically.
 */
#include "platform/storage/CompoundFileWriter.h"

#include "platform/paths/ReplaceFile.h"
#include "platform/storage/CompoundFileFormat.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace corvane::platform {

using namespace cfb;

// One storage or stream of the tree being built. data is used only by streams and children only by
// storages. Children keep the order they were added in, and toBytes sorts them.
struct CompoundFileWriter::Node {
    std::u16string name;
    bool storage = true;
    uint32_t stateBits = 0;
    std::vector<uint8_t> data;
    std::vector<std::unique_ptr<Node>> children;

    // Linear search that ignores letter case the way namesEqual does, so "x" and "X" find the same
    // child. Returns nullptr when there is no such child.
    Node* find(std::u16string_view childName) const {
        for (const auto& c : children)
            if (namesEqual(c->name, childName)) return c.get();
        return nullptr;
    }
    // Appends without checking for a duplicate name, so callers call find first. The returned
    // pointer stays valid while the parent lives, because each child is held by a unique_ptr.
    Node* add(std::u16string childName, bool isStorage) {
        children.push_back(std::make_unique<Node>());
        children.back()->name = std::move(childName);
        children.back()->storage = isStorage;
        return children.back().get();
    }
};

namespace {

// Checked for each path component before it enters the tree. More than 31 UTF-16 code units would
// not fit the 64-byte name field together with its terminating zero.
void checkName(const std::u16string& name) {
    if (name.size() > kMaxNameLength)
        throw std::invalid_argument("compound file entry name longer than 31 characters: " +
                                    toUtf8(name));
    if (name.find_first_of(u":!") != std::u16string::npos)
        throw std::invalid_argument("compound file entry name holds ':' or '!': " + toUtf8(name));
}

// The regular sectors of the file being laid out, and the allocation table that chains them.
class SectorLayout {
public:
    // fat_ holds one entry per sector and body_ holds fat_.size() × sectorSize_ bytes, as long as
    // each marked sector passed in is one sector long. So the index a sector takes in fat_ is its
    // sector number.
    explicit SectorLayout(size_t sectorSize) : sectorSize_(sectorSize) {}

    // Appends `data` as a new chain of whole sectors; returns its first sector.
    uint32_t place(std::span<const uint8_t> data) {
        // Rounds up. With 512-byte sectors, 20000 bytes take 40 sectors, and 1000 bytes take 2
        // sectors with the second one zero-padded.
        size_t count = (data.size() + sectorSize_ - 1) / sectorSize_;
        // Empty data takes no sector and starts at end of chain; an absent mini stream or mini FAT
        // is written this way.
        if (count == 0) return kEndOfChain;
        auto start = static_cast<uint32_t>(fat_.size());
        // Each sector links to the next one, so every chain placed here is contiguous.
        for (size_t i = 0; i < count; ++i)
            fat_.push_back(i + 1 < count ? static_cast<uint32_t>(start + i + 1) : kEndOfChain);
        body_.insert(body_.end(), data.begin(), data.end());
        // Zero-pads the last sector so that body_ stays a whole number of sectors.
        body_.resize(fat_.size() * sectorSize_, 0);
        return start;
    }
    // Appends one sector marked in the allocation table with `marker`.
    void placeMarked(std::span<const uint8_t> sector, uint32_t marker) {
        // Used for FAT and DIFAT sectors, which carry their own marker instead of a chain link.
        fat_.push_back(marker);
        body_.insert(body_.end(), sector.begin(), sector.end());
    }
    size_t sectorCount() const { return fat_.size(); }
    std::vector<uint32_t>& fat() { return fat_; }
    std::vector<uint8_t>& body() { return body_; }

private:
    size_t sectorSize_;
    std::vector<uint32_t> fat_;
    std::vector<uint8_t> body_;
};

// Serializes an allocation table into whole sectors, with padding entries set to free. An empty
// table gives no bytes, so place returns end of chain for it. Example: 3 entries with 512-byte
// sectors (128 entries per sector) give 512 bytes, 125 of them padding entries.
std::vector<uint8_t> tableBytes(const std::vector<uint32_t>& table, size_t sectorSize) {
    std::vector<uint8_t> out;
    if (table.empty()) return out;
    size_t perSector = sectorSize / 4;
    size_t entries = (table.size() + perSector - 1) / perSector * perSector;
    out.assign(entries * 4, 0xFF); // padding entries are free sectors
    for (size_t i = 0; i < table.size(); ++i)
        writeU32(out, 4 * i, table[i]);
    return out;
}

} // namespace

// Any version other than 3 or 4 throws. The root node always exists and becomes directory entry 0
// under this name.
CompoundFileWriter::CompoundFileWriter(int version)
    : version_(version), root_(std::make_unique<Node>()) {
    if (version != 3 && version != 4)
        throw std::invalid_argument("compound file version must be 3 or 4");
    root_->name = u"Root Entry";
}

CompoundFileWriter::~CompoundFileWriter() = default;

void CompoundFileWriter::setRootStateBits(uint32_t bits) {
    root_->stateBits = bits;
}

// Walks the first `count` names from the root and creates each storage that is missing. Throws
// std::invalid_argument when a name is too long or holds ':' or '!', or when an entry on the way
// is a stream. With count 0 it returns the root.
CompoundFileWriter::Node* CompoundFileWriter::storageAt(const std::vector<std::u16string>& names,
                                                        size_t count) {
    Node* cur = root_.get();
    for (size_t i = 0; i < count; ++i) {
        checkName(names[i]);
        Node* next = cur->find(names[i]);
        if (!next) next = cur->add(names[i], true);
        if (!next->storage)
            throw std::invalid_argument("compound file path runs through stream " +
                                        toUtf8(names[i]));
        cur = next;
    }
    return cur;
}

// An empty path yields no names and leaves the tree unchanged.
void CompoundFileWriter::addStorage(std::string_view path) {
    auto names = splitPath(path);
    storageAt(names, names.size());
}

void CompoundFileWriter::addStream(std::string_view path, std::span<const uint8_t> data) {
    auto names = splitPath(path);
    if (names.empty()) throw std::invalid_argument("compound file stream path is empty");
    // All names but the last must be storages. The last one must be a stream already or be absent.
    Node* parent = storageAt(names, names.size() - 1);
    checkName(names.back());
    // An existing stream keeps the spelling of its name from the first add; only its content is
    // replaced.
    Node* stream = parent->find(names.back());
    if (!stream) stream = parent->add(names.back(), false);
    if (stream->storage)
        throw std::invalid_argument("compound file path names a storage: " + std::string(path));
    stream->data.assign(data.begin(), data.end());
}

std::vector<uint8_t> CompoundFileWriter::toBytes() const {
    const size_t sectorSize = version_ == 3 ? 512 : 4096;

    // Directory entries: the root first, then each storage's children side by side, linked as a
    // balanced binary tree in sibling order.
    struct Entry {
        const Node* node;
        uint32_t left = kNoEntry, right = kNoEntry, child = kNoEntry;
        uint32_t start = 0;
        uint64_t size = 0;
    };
    // entries[i] becomes directory entry i. The queue holds the indices of storages whose children
    // are still to be appended, so numbering runs breadth-first from the root at 0 and a storage's
    // children always sit side by side.
    std::vector<Entry> entries{{root_.get()}};
    std::deque<uint32_t> storages{0};
    while (!storages.empty()) {
        uint32_t parent = storages.front();
        storages.pop_front();
        std::vector<const Node*> kids;
        for (const auto& c : entries[parent].node->children)
            kids.push_back(c.get());
        // Sorting by nameLess gives siblings their tree order, shorter names first. For A's
        // children this puts "B" before "empty", and "Empty Storage" last.
        std::sort(kids.begin(), kids.end(),
                  [](const Node* a, const Node* b) { return nameLess(a->name, b->name); });
        auto base = static_cast<uint32_t>(entries.size());
        for (const Node* k : kids) {
            // The index is queued before push_back, because entries.size() is the index the new
            // entry is about to get.
            if (k->storage) storages.push_back(static_cast<uint32_t>(entries.size()));
            entries.push_back({k});
        }
        // Makes the middle of the range lo..hi the subtree root and recurses on each half. For 5
        // children the root is child 2, with child 1 (left child 0) on its left and child 4 (left
        // child 3) on its right. An empty range returns kNoEntry, so a storage without children
        // gets no child link.
        auto link = [&](auto& self, uint32_t lo, uint32_t hi) -> uint32_t {
            if (lo >= hi) return kNoEntry;
            uint32_t mid = lo + (hi - lo) / 2;
            entries[base + mid].left = self(self, lo, mid);
            entries[base + mid].right = self(self, mid + 1, hi);
            return base + mid;
        };
        entries[parent].child = link(link, 0, static_cast<uint32_t>(kids.size()));
    }

    // Stream data: short streams into the mini stream, the others into regular sectors.
    SectorLayout layout(sectorSize);
    std::vector<uint8_t> miniStream;
    std::vector<uint32_t> miniFat;
    // Goes in directory order, so stream data is placed in the order of the entries.
    for (auto& e : entries) {
        if (e.node->storage) continue;
        const auto& data = e.node->data;
        e.size = data.size();
        if (data.empty()) {
            e.start = kEndOfChain;
        } else if (data.size() >= kMiniStreamCutoff) {
            e.start = layout.place(data);
        } else {
            // Mini sectors are 64 bytes. 300 bytes take 5 of them, and the mini stream is padded
            // to 320 bytes so the next stream starts on a mini sector boundary.
            size_t count = (data.size() + kMiniSectorSize - 1) / kMiniSectorSize;
            // A mini sector number is an index into miniFat, which has one entry per mini sector.
            e.start = static_cast<uint32_t>(miniFat.size());
            for (size_t i = 0; i < count; ++i)
                miniFat.push_back(i + 1 < count ? static_cast<uint32_t>(e.start + i + 1)
                                                : kEndOfChain);
            miniStream.insert(miniStream.end(), data.begin(), data.end());
            miniStream.resize(miniFat.size() * kMiniSectorSize, 0);
        }
    }
    // The root entry's start and size describe the mini stream itself, which is held in regular
    // sectors. Without short streams the start is end of chain and the size is 0.
    entries[0].start = layout.place(miniStream);
    entries[0].size = miniStream.size();
    auto miniFatBytes = tableBytes(miniFat, sectorSize);
    uint32_t firstMiniFat = layout.place(miniFatBytes);

    std::vector<uint8_t> directory;
    size_t perDirSector = sectorSize / kDirEntrySize;
    // Rounded up to whole sectors, at 4 entries per 512-byte sector or 32 per 4096-byte sector. In
    // version 3, 7 entries fill 2 sectors and leave 1 slot over.
    size_t dirSlots = (entries.size() + perDirSector - 1) / perDirSector * perDirSector;
    directory.assign(dirSlots * kDirEntrySize, 0);
    // Every slot gets no-entry links instead of zeros, since a zero link would point at the root.
    // This includes the padding slots, which keep type 0 (unused).
    for (size_t i = 0; i < dirSlots; ++i) {
        std::span<uint8_t> raw(directory.data() + i * kDirEntrySize, kDirEntrySize);
        writeU32(raw, entry::kLeftSibling, kNoEntry);
        writeU32(raw, entry::kRightSibling, kNoEntry);
        writeU32(raw, entry::kChild, kNoEntry);
        if (i >= entries.size()) continue;
        const Entry& e = entries[i];
        // The name is written as UTF-16 little-endian. Its terminating zero is already in place
        // from the zero fill.
        for (size_t k = 0; k < e.node->name.size(); ++k)
            writeU16(raw, entry::kName + 2 * k, e.node->name[k]);
        // The length is in bytes and counts the terminating zero: "big" gives 2 × (3 + 1) = 8.
        writeU16(raw, entry::kNameLength, static_cast<uint16_t>(2 * (e.node->name.size() + 1)));
        // Entry 0 is the root node, because the breadth-first numbering starts there.
        raw[entry::kType] = i == 0            ? entry::kRoot
                            : e.node->storage ? entry::kStorage
                                              : entry::kStream;
        raw[entry::kColor] = entry::kBlack;
        writeU32(raw, entry::kLeftSibling, e.left);
        writeU32(raw, entry::kRightSibling, e.right);
        writeU32(raw, entry::kChild, e.child);
        writeU32(raw, entry::kStateBits, e.node->stateBits);
        writeU32(raw, entry::kStartSector, e.start);
        writeU64(raw, entry::kStreamSize, e.size);
    }
    uint32_t firstDirectory = layout.place(directory);
    // This division is exact, because the directory was sized in whole sectors.
    size_t directorySectors = directory.size() / sectorSize;

    // The allocation table covers itself and the DIFAT sectors that list it beyond the header.
    const size_t perFat = sectorSize / 4;
    const size_t perDifat = perFat - 1;
    size_t fatCount = 0, difatCount = 0;
    // Repeats until stable, because the FAT also needs entries for its own sectors and for the
    // DIFAT sectors, and their counts depend on the total. Example with 512-byte sectors and 300
    // sectors placed: the first pass needs 3 FAT sectors, the second counts 303 sectors, still
    // needs 3, and stops. A DIFAT sector lists sectorSize / 4 − 1 FAT sectors, because its last
    // slot links to the next one. DIFAT sectors are needed only beyond the 109 FAT sectors the
    // header lists.
    for (;;) {
        size_t total = layout.sectorCount() + fatCount + difatCount;
        size_t needFat = (total + perFat - 1) / perFat;
        size_t needDifat = needFat > kHeaderDifatEntries
                               ? (needFat - kHeaderDifatEntries + perDifat - 1) / perDifat
                               : 0;
        if (needFat == fatCount && needDifat == difatCount) break;
        fatCount = needFat;
        difatCount = needDifat;
    }
    // FAT sectors go right after everything placed so far and DIFAT sectors right after them, so
    // each group is one contiguous run.
    auto firstFat = static_cast<uint32_t>(layout.sectorCount());
    auto firstDifat = static_cast<uint32_t>(firstFat + fatCount);
    // This copy is taken before placeMarked adds the same markers to the layout's own table. Its
    // size equals the stable total above, so fatBytes is exactly fatCount sectors long and every
    // subspan below lies inside it.
    std::vector<uint32_t> fat = layout.fat();
    fat.insert(fat.end(), fatCount, kFatSector);
    fat.insert(fat.end(), difatCount, kDifatSector);
    auto fatBytes = tableBytes(fat, sectorSize);
    for (size_t i = 0; i < fatCount; ++i)
        layout.placeMarked(std::span(fatBytes).subspan(i * sectorSize, sectorSize), kFatSector);
    std::vector<uint8_t> difat(sectorSize);
    // DIFAT sector d lists FAT sectors from index 109 + d × perDifat onward. Unused slots stay
    // 0xFF (free), and the last slot links to the next DIFAT sector or holds end of chain.
    for (size_t d = 0; d < difatCount; ++d) {
        std::fill(difat.begin(), difat.end(), 0xFF);
        for (size_t i = 0; i < perDifat; ++i) {
            size_t fatIndex = kHeaderDifatEntries + d * perDifat + i;
            if (fatIndex < fatCount)
                writeU32(difat, 4 * i, static_cast<uint32_t>(firstFat + fatIndex));
        }
        writeU32(difat, 4 * perDifat,
                 d + 1 < difatCount ? static_cast<uint32_t>(firstDifat + d + 1) : kEndOfChain);
        layout.placeMarked(difat, kDifatSector);
    }

    // The header fills a whole first sector, so in version 4 its 512 bytes are followed by zeros
    // up to 4096. This is why sector n starts at (n + 1) × sectorSize.
    std::vector<uint8_t> out(sectorSize, 0);
    std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
    writeU16(out, header::kMinorVersion, 0x003E);
    writeU16(out, header::kMajorVersion, static_cast<uint16_t>(version_));
    writeU16(out, header::kByteOrder, 0xFFFE);
    // Sector sizes are written as powers of two: 2^9 = 512 and 2^12 = 4096, and mini sectors are
    // 2^6 = 64.
    writeU16(out, header::kSectorShift, version_ == 3 ? 9 : 12);
    writeU16(out, header::kMiniSectorShift, 6);
    // The format requires this count to be 0 in version 3 files.
    writeU32(out, header::kDirectorySectorCount,
             version_ == 3 ? 0 : static_cast<uint32_t>(directorySectors));
    writeU32(out, header::kFatSectorCount, static_cast<uint32_t>(fatCount));
    writeU32(out, header::kFirstDirectorySector, firstDirectory);
    writeU32(out, header::kMiniStreamCutoff, kMiniStreamCutoff);
    writeU32(out, header::kFirstMiniFatSector, firstMiniFat);
    writeU32(out, header::kMiniFatSectorCount,
             static_cast<uint32_t>(miniFatBytes.size() / sectorSize));
    writeU32(out, header::kFirstDifatSector, difatCount ? firstDifat : kEndOfChain);
    writeU32(out, header::kDifatSectorCount, static_cast<uint32_t>(difatCount));
    // The header lists the first 109 FAT sectors and marks the remaining slots free; any further
    // FAT sectors are listed in the DIFAT sectors.
    for (size_t i = 0; i < kHeaderDifatEntries; ++i)
        writeU32(out, header::kDifat + 4 * i,
                 i < fatCount ? static_cast<uint32_t>(firstFat + i) : kFreeSector);
    out.insert(out.end(), layout.body().begin(), layout.body().end());
    return out;
}

// The whole file is laid out before the path is touched, so an exception from toBytes writes
// nothing. A write failure becomes a std::runtime_error that carries the path and the reported
// error text.
void CompoundFileWriter::save(const std::string& path) const {
    auto bytes = toBytes();
    std::string error;
    if (!ReplaceFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            error))
        throw std::runtime_error("Cannot write compound file " + path + ": " + error);
}

} // namespace corvane::platform
