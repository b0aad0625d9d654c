/*
 * Tests CompoundFile and CompoundFileWriter together. Files are built by the writer, read back,
 * and compared with content that pattern regenerates from its seed. Round-trip tests cover both
 * versions, sizes around the 4096-byte mini-stream cutoff, many siblings, and files big enough to
 * need DIFAT sectors. Corruption tests patch fields of a version 3 file with helpers that rely on
 * the writer's layout, and random damage is added on top. Every damaged file must either read or
 * fail with CompoundFileError only.
 */
#include "platform/storage/CompoundFile.h"

#include "platform/storage/CompoundFileWriter.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using corvane::platform::CompoundEntry;
using corvane::platform::CompoundFile;
using corvane::platform::CompoundFileError;
using corvane::platform::CompoundFileWriter;
using corvane::test::TempDir;

namespace {

// The same size and seed always give the same bytes, so expected content can be regenerated
// instead of stored.
std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    std::mt19937 rng(seed);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// Little-endian reads and writes of raw file bytes, used to patch headers and directory entries
// directly.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
void setU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets into a version 3 file written by CompoundFileWriter (its directory, FAT and mini FAT
// each start in one known sector).
size_t sectorOffset(uint32_t sector) {
    // With 512-byte sectors, sector n follows the 512-byte header.
    return (size_t{sector} + 1) * 512;
}
size_t fatEntry(const std::vector<uint8_t>& b, uint32_t sector) {
    // Header offset 76 holds the first FAT sector. The entry lies inside that sector only for
    // sector numbers below 128, the count one 512-byte FAT sector holds.
    return sectorOffset(u32(b, 76)) + 4 * sector;
}
size_t miniFatEntry(const std::vector<uint8_t>& b, uint32_t sector) {
    // Header offset 60 holds the first mini FAT sector, with the same 128-entry limit.
    return sectorOffset(u32(b, 60)) + 4 * sector;
}
size_t entryOffset(const std::vector<uint8_t>& b, const std::u16string& name) {
    // Scans 128-byte entries from the first directory sector onward, which relies on the writer
    // placing the directory as one contiguous run. Names are read up to 31 units or the first zero
    // unit, and the first match wins. A missing name fails the test and returns 0.
    for (size_t at = sectorOffset(u32(b, 48)); at + 128 <= b.size(); at += 128) {
        std::u16string n;
        for (size_t k = 0; k < 31 && (b[at + 2 * k] || b[at + 2 * k + 1]); ++k)
            n.push_back(static_cast<char16_t>(b[at + 2 * k] | (b[at + 2 * k + 1] << 8)));
        if (n == name) return at;
    }
    ADD_FAILURE() << "no entry";
    return 0;
}

// Every stream of every storage, read whole: path -> content.
std::map<std::string, std::vector<uint8_t>> readAll(const CompoundFile& file) {
    // Reading every stream makes the reader follow every chain, so damage anywhere in the stream
    // data shows up here.
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& path : file.streamPaths())
        out[path] = file.readStream(path);
    return out;
}

// big (20000 bytes) and deep (5000) go to regular sectors, while small (300) and note (70) go to
// the mini stream. deep sits two storages down. The corruption cases aim at these names.
std::vector<uint8_t> sampleFile(int version = 3) {
    CompoundFileWriter w(version);
    w.setRootStateBits(0x1);
    w.addStream("big", pattern(20000, 1));
    w.addStream("small", pattern(300, 2));
    w.addStream("Folder\\Inner\\deep", pattern(5000, 3));
    w.addStream("Folder\\note", pattern(70, 4));
    return w.toBytes();
}

} // namespace

TEST(CompoundFile, RoundTripsNestedStoragesAndEveryStreamSize) {
    // 4095 bytes stays in the mini stream and 4096 goes to regular sectors. The empty, 1-byte and
    // 300000-byte streams cover the other extremes.
    const std::map<std::string, std::vector<uint8_t>> streams = {
        {"top", pattern(10, 1)},
        {"A\\B\\C\\deep", pattern(5000, 2)},
        {"A\\justMini", pattern(4095, 3)},
        {"A\\justRegular", pattern(4096, 4)},
        {"A\\empty", {}},
        {"A\\B\\big", pattern(300000, 5)},
        {"A\\B\\oneByte", pattern(1, 6)},
    };
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        CompoundFileWriter w(version);
        w.setRootStateBits(0x8001);
        // A storage with no children must survive the round trip and list as empty.
        w.addStorage("A\\Empty Storage");
        for (const auto& [path, data] : streams)
            w.addStream(path, data);
        auto file = CompoundFile::fromBuffer(w.toBytes());

        EXPECT_EQ(file.version(), version);
        EXPECT_EQ(file.rootStateBits(), 0x8001u);
        EXPECT_EQ(readAll(file), streams);

        std::vector<std::string> names;
        for (const auto& e : file.list("A"))
            names.push_back(e.name);
        // The expected order is the writer's directory order, sorted by length first: "B" (1),
        // "empty" (5), "justMini" (8), "justRegular" (11), "Empty Storage" (13).
        EXPECT_EQ(names, (std::vector<std::string>{"B", "empty", "justMini", "justRegular",
                                                   "Empty Storage"}));
        // Lookup ignores letter case and accepts a slash as a separator.
        auto storage = file.find("a/EMPTY storage");
        ASSERT_TRUE(storage);
        EXPECT_EQ(storage->kind, CompoundEntry::Kind::Storage);
        EXPECT_TRUE(file.list("A\\Empty Storage").empty());
        // The leading backslash yields an empty component, which is dropped.
        EXPECT_EQ(file.readStream("\\a\\b\\c\\DEEP"), streams.at("A\\B\\C\\deep"));
        EXPECT_EQ(file.find("A\\justRegular")->size, 4096u);
        EXPECT_FALSE(file.find("A\\missing"));
        // A stream holds no entries, so a path that runs through one finds nothing.
        EXPECT_FALSE(file.find("top\\below"));
        EXPECT_THROW(file.readStream("A\\B"), CompoundFileError);
        EXPECT_THROW(file.readStream("A\\missing"), CompoundFileError);
        EXPECT_THROW(file.list("top"), CompoundFileError);
    }
}

TEST(CompoundFile, ManySiblingsSpanSeveralDirectorySectors) {
    CompoundFileWriter w;
    std::map<std::string, std::vector<uint8_t>> streams;
    // 150 streams plus the root need 38 directory sectors of 4 entries each. Sizes i × 61 run from
    // 0 (empty) to 9089 and cross the cutoff at i = 68 (4148 bytes).
    for (int i = 0; i < 150; ++i) {
        std::string name = "stream" + std::to_string(i);
        streams[name] = pattern(static_cast<size_t>(i * 61), static_cast<uint32_t>(i));
        w.addStream(name, streams[name]);
    }
    auto file = CompoundFile::fromBuffer(w.toBytes());
    EXPECT_EQ(readAll(file), streams);
}

TEST(CompoundFile, LargeFileUsesExtraDifatSectors) {
    // More than 109 allocation-table sectors (109 * 128 sectors of 512 bytes is about 7 MB).
    auto data = pattern(9 * 1024 * 1024, 9);
    CompoundFileWriter w;
    w.addStream("Storage\\huge", data);
    w.addStream("tail", pattern(100, 10));
    auto bytes = w.toBytes();
    // 9 MiB is 18432 data sectors, which alone need 144 FAT sectors of 128 entries, more than the
    // 109 the header lists. Offset 72 is the DIFAT sector count.
    ASSERT_GT(u32(bytes, 72), 0u) << "DIFAT sector count";
    auto file = CompoundFile::fromBuffer(std::move(bytes));
    EXPECT_EQ(file.readStream("Storage\\huge"), data);
    EXPECT_EQ(file.readStream("tail"), pattern(100, 10));
}

TEST(CompoundFile, OpensFilesAndSaysWhichOneFailed) {
    TempDir dir;
    CompoundFileWriter w;
    w.setRootStateBits(1);
    w.addStream("interface.xml", pattern(777, 7));
    w.save((dir / "a.dat").string());
    auto file = CompoundFile::open((dir / "a.dat").string());
    EXPECT_EQ(file.rootStateBits(), 1u);
    EXPECT_EQ(file.readStream("interface.xml"), pattern(777, 7));

    dir.write("plain.xml", "<a/>");
    // A missing file, a file that is not a compound file, and an empty name (the directory itself)
    // must each fail with a message that holds the full path.
    for (const char* name : {"missing.dat", "plain.xml", ""}) {
        try {
            CompoundFile::open((dir / name).string());
            ADD_FAILURE() << name;
        } catch (const CompoundFileError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos);
        }
    }
}

TEST(CompoundFileWriter, ReplacesStreamsAndRefusesBadPaths) {
    CompoundFileWriter w;
    w.addStream("S\\x", pattern(10, 1));
    // The same path in other letter case replaces the first stream instead of adding a second one.
    w.addStream("s\\X", pattern(20, 2));
    // These are, in order, a path through a stream, a path onto an existing storage, an empty
    // path, and a 32-character name, one over the limit.
    EXPECT_THROW(w.addStream("S\\x\\y", pattern(1, 1)), std::invalid_argument);
    EXPECT_THROW(w.addStream("S", pattern(1, 1)), std::invalid_argument);
    EXPECT_THROW(w.addStream("", pattern(1, 1)), std::invalid_argument);
    EXPECT_THROW(w.addStream(std::string(32, 'n'), pattern(1, 1)), std::invalid_argument);
    EXPECT_THROW(CompoundFileWriter(5), std::invalid_argument);
    auto file = CompoundFile::fromBuffer(w.toBytes());
    // A single child confirms the replacement. The stream keeps its first spelling, so "S\\x"
    // reads the second content.
    EXPECT_EQ(file.list("S").size(), 1u);
    EXPECT_EQ(file.readStream("S\\x"), pattern(20, 2));
}

TEST(CompoundFile, RejectsCorruptFilesCleanly) {
    const auto good = sampleFile();
    ASSERT_EQ(readAll(CompoundFile::fromBuffer(good)).size(), 4u);
    // The start sector fields (entry offset 116) of big, a regular stream, and small, a mini
    // stream, are used to aim the chain damage.
    const uint32_t bigStart = u32(good, entryOffset(good, u"big") + 116);
    const uint32_t smallStart = u32(good, entryOffset(good, u"small") + 116);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"shorter than the header", [](auto& b) { b.resize(300); }},
        {"header only", [](auto& b) { b.resize(512); }},
        {"cut in half", [](auto& b) { b.resize(b.size() / 2); }},
        {"bad signature", [](auto& b) { b[0] = 0; }},
        {"unknown version", [](auto& b) { b[26] = 5; }},
        {"sector shift of the other version", [](auto& b) { b[30] = 12; }},
        {"absurd FAT sector count", [](auto& b) { setU32(b, 44, 0xFFFFFFF0); }},
        {"FAT sector beyond the file", [](auto& b) { setU32(b, 76, 0x00FFFFFF); }},
        {"directory beyond the file", [](auto& b) { setU32(b, 48, 0x00FFFFFF); }},
        {"directory chain loops", [](auto& b) { setU32(b, fatEntry(b, u32(b, 48)), u32(b, 48)); }},
        {"stream chain loops", [&](auto& b) { setU32(b, fatEntry(b, bigStart + 3), bigStart); }},
        {"stream chain leaves the table",
         [&](auto& b) { setU32(b, fatEntry(b, bigStart), 0x00ABCDEF); }},
        {"stream chain hits a free sector",
         [&](auto& b) { setU32(b, fatEntry(b, bigStart), 0xFFFFFFFF); }},
        {"stream chain points past the file",
         [&](auto& b) {
             // A sector number past the end of the file but below 128, so its FAT entry still lies
             // in the first FAT sector. Marking it end of chain leaves its position as the only
             // defect.
             auto pastEnd = static_cast<uint32_t>(b.size() / 512 + 5);
             ASSERT_LT(pastEnd, 128u); // still inside the one FAT sector
             setU32(b, fatEntry(b, bigStart + 10), pastEnd);
             setU32(b, fatEntry(b, pastEnd), 0xFFFFFFFE);
         }},
        {"huge stream size", [&](auto& b) { setU32(b, entryOffset(b, u"big") + 120, 0xFFFFFFF0); }},
        {"small stream longer than its mini chain",
         [&](auto& b) { setU32(b, entryOffset(b, u"small") + 120, 4000); }},
        {"mini chain loops",
         [&](auto& b) { setU32(b, miniFatEntry(b, smallStart + 1), smallStart); }},
        {"mini sector beyond the mini stream",
         [&](auto& b) {
             // Moves small to mini sector 100, far beyond the 7 mini sectors that small and note
             // fill, with a mini chain that ends properly.
             setU32(b, entryOffset(b, u"small") + 120, 10);
             setU32(b, entryOffset(b, u"small") + 116, 100);
             setU32(b, miniFatEntry(b, 100), 0xFFFFFFFE);
         }},
        {"directory link out of range",
         [&](auto& b) { setU32(b, entryOffset(b, u"Root Entry") + 76, 4000); }},
        {"directory tree loops back to the root",
         [&](auto& b) { setU32(b, entryOffset(b, u"Folder") + 68, 0); }},
        {"storage is its own child",
         [&](auto& b) {
             // Folder's own index, computed from its offset relative to the directory start, is
             // written as its child link.
             auto at = entryOffset(b, u"Folder");
             setU32(b, at + 76, (at - sectorOffset(u32(b, 48))) / 128);
         }},
        {"link to an unused entry", [&](auto& b) { b[entryOffset(b, u"small") + 66] = 0; }},
        {"first entry is not the root",
         [&](auto& b) { b[entryOffset(b, u"Root Entry") + 66] = 1; }},
        {"name length past the field", [&](auto& b) { b[entryOffset(b, u"small") + 64] = 200; }},
    };
    // Each case damages a fresh copy of the good file. Accepting the file and throwing any other
    // exception type both count as failures.
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        try {
            readAll(CompoundFile::fromBuffer(std::move(bytes)));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CompoundFileError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

TEST(CompoundFile, RejectsBrokenDifatChains) {
    CompoundFileWriter w;
    w.addStream("huge", pattern(8 * 1024 * 1024, 1));
    const auto good = w.toBytes();
    // 8 MiB needs more than 109 FAT sectors, so the file has a DIFAT chain. Offset 68 is its first
    // sector.
    const uint32_t firstDifat = u32(good, 68);
    ASSERT_NE(firstDifat, 0xFFFFFFFEu);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"DIFAT chain missing", [](auto& b) { setU32(b, 68, 0xFFFFFFFE); }},
        {"DIFAT sector beyond the file", [](auto& b) { setU32(b, 68, 0x0FFFFFFF); }},
        {"DIFAT sector lists a sector beyond the file",
         [&](auto& b) { setU32(b, sectorOffset(firstDifat), 0x0FFFFFFF); }},
        {"DIFAT chain loops and counts more FAT sectors than it lists",
         [&](auto& b) {
             // Offset 508 is the last slot of a 512-byte DIFAT sector, the link to the next one.
             // Pointing it at its own sector while claiming 5000 more FAT sectors makes the reader
             // go around the loop.
             setU32(b, sectorOffset(firstDifat) + 508, firstDifat);
             setU32(b, 44, u32(b, 44) + 5000);
         }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        try {
            CompoundFile::fromBuffer(std::move(bytes)).readStream("huge");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CompoundFileError&) {
        }
    }
}

TEST(CompoundFile, RandomDamageIsReadOrRejectedButNeverCrashes) {
    for (int version : {3, 4}) {
        const auto good = sampleFile(version);
        // Seeded per version, so every run damages the same bytes.
        std::mt19937 rng(static_cast<uint32_t>(version));
        for (int round = 0; round < 1500; ++round) {
            auto bytes = good;
            // Damage the metadata more often than the data: header, FAT, directory, mini FAT.
            int flips = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < flips; ++i) {
                // Half the changes land in the 512-byte header and the rest anywhere in the file.
                // About a third write 0xFF, the free and no-entry value.
                size_t at = rng() % 2 ? rng() % 512 : rng() % bytes.size();
                bytes[at] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
            }
            // Every tenth round also truncates the file to a random length, which may be zero.
            if (round % 10 == 0) bytes.resize(rng() % bytes.size());
            try {
                readAll(CompoundFile::fromBuffer(std::move(bytes)));
            } catch (const CompoundFileError&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "round " << round << ": " << e.what();
            }
        }
    }
}
