/*
 * Checks the metafile reader against byte streams built here rather than by the writer. The inputs
 * are a full header with five records, headers whose description sits or runs elsewhere, inputs
 * refused outright with EmfError, and files whose tail is damaged or followed by stray bytes.
 * Bytes appends little-endian values and put32 overwrites them in place. header() gives a 132-byte
 * header record and record() appends the others. finish() must come last, because it patches the
 * header's byte and record counts from the finished buffer. RecordReader's bounds checks are
 * tested at the end on an 8-byte buffer.
 */
#include "platform/emf/Metafile.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {
namespace {

// Builds metafile bytes by hand, so the reader is tested against the format, not the writer.
struct Bytes {
    std::vector<uint8_t> data;
    // Appends v low byte first, so 0x01020304 becomes 04 03 02 01.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u16(uint16_t v)
    {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Overwrites four existing bytes; at + 4 must not exceed data.size().
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A 108-byte header (with the micrometre extension) followed by a 12-character description.
Bytes header()
{
    Bytes b;
    b.u32(EMR_HEADER);
    // Record size: 108 fixed bytes plus 24 for twelve UTF-16 description units, 132 in all.
    b.u32(108 + 24);
    for (int32_t v : {1, 2, 300, 400})   // bounds
        b.u32(static_cast<uint32_t>(v));
    for (int32_t v : {0, 0, 21000, 29700}) // frame
        b.u32(static_cast<uint32_t>(v));
    b.u32(kEmfSignature);
    b.u32(0x10000);
    b.u32(0); // bytes, patched by finish()
    b.u32(0); // records, patched by finish()
    // Handle count 3, which the first test reads back, then a reserved 16-bit zero.
    b.u16(3);
    b.u16(0);
    b.u32(12);  // description characters
    b.u32(108); // description offset
    // Palette entry count, then the device size in pixels (2480 × 3508) and in millimetres (210 ×
    // 297).
    b.u32(0);
    b.u32(2480);
    b.u32(3508);
    b.u32(210);
    b.u32(297);
    // Three zero fields, then the micrometre size that the 108-byte form adds.
    b.u32(0);
    b.u32(0);
    b.u32(0);
    b.u32(210000);
    b.u32(297000);
    // Giving the length 12 explicitly keeps the embedded nulls, which a string built from the
    // literal alone would cut at the first one.
    for (char16_t c : std::u16string(u"test\0page 1\0", 12))
        b.u16(c);
    return b;
}

void record(Bytes& b, uint32_t type, std::vector<uint32_t> params)
{
    b.u32(type);
    // The size covers the 8-byte type and size prefix plus four bytes per parameter, so LINETO
    // with two values is 16.
    b.u32(static_cast<uint32_t>(8 + 4 * params.size()));
    for (uint32_t p : params)
        b.u32(p);
}

// Takes the builder by value and patches offset 48 (file size) and offset 52 (record count), so it
// is called once all records are added.
std::vector<uint8_t> finish(Bytes b, uint32_t records)
{
    b.put32(48, static_cast<uint32_t>(b.data.size()));
    b.put32(52, records);
    return b.data;
}

std::vector<uint8_t> soundFile()
{
    // Yields 132 + 12 + 16 + 16 + 20 = 196 bytes and five records, counting the header itself.
    Bytes b = header();
    record(b, EMR_SETBKMODE, {1});
    record(b, EMR_MOVETOEX, {10, 20});
    record(b, EMR_LINETO, {30, 40});
    // Palette count 0, palette offset 16, and a last value of 20 that repeats this record's own
    // size.
    record(b, EMR_EOF, {0, 16, 20});
    return finish(b, 5);
}

TEST(Metafile, ReadsHeaderAndRecordsInOrder)
{
    const Metafile m = Metafile::fromBuffer(soundFile());
    const EmfHeader& h = m.header();
    EXPECT_EQ(h.bounds.left, 1);
    EXPECT_EQ(h.bounds.bottom, 400);
    EXPECT_EQ(h.frame.right, 21000);
    EXPECT_EQ(h.version, 0x10000u);
    // finish() wrote the buffer length, 196, into this field.
    EXPECT_EQ(h.bytes, m.bytes().size());
    EXPECT_EQ(h.records, 5u);
    EXPECT_EQ(h.handles, 3);
    EXPECT_EQ(h.device.cx, 2480);
    EXPECT_EQ(h.millimeters.cy, 297);
    EXPECT_EQ(h.micrometers.cx, 210000);
    EXPECT_EQ(h.description, std::u16string(u"test\0page 1\0", 12));
    EXPECT_TRUE(m.damage().empty()) << m.damage();

    ASSERT_EQ(m.records().size(), 5u);
    const std::vector<uint32_t> types = {EMR_HEADER, EMR_SETBKMODE, EMR_MOVETOEX, EMR_LINETO,
                                         EMR_EOF};
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(m.records()[i].type, types[i]);
    // RecordReader offsets count from the record's start, so offset 8 is the first value after the
    // type and size.
    RecordReader lineTo(m.records()[3]);
    EXPECT_EQ(lineTo.pointL(8).x, 30);
    EXPECT_EQ(lineTo.pointL(8).y, 40);
}

TEST(Metafile, BaseHeaderHasNoMicrometres)
{
    // The header's fixed part ends where its description begins, whatever the record size says.
    for (uint32_t descriptionAt : {88u, 100u}) {
        Bytes b = header();
        // Offset 64 holds the description offset. At 88 or 100 there is no room left for the
        // micrometre fields, yet twelve units from 100 still end at 124, inside the 132-byte
        // record.
        b.put32(64, descriptionAt);
        const Metafile m = Metafile::fromBuffer(finish(b, 0));
        EXPECT_EQ(m.header().micrometers.cx, 0) << descriptionAt;
        EXPECT_EQ(m.header().description.size(), 12u) << descriptionAt;
    }
}

TEST(Metafile, DescriptionOutsideTheHeaderIsLeftOut)
{
    for (uint32_t chars : {13u, 0x80000000u, 0xFFFFFFFFu}) {
        Bytes b = header();
        // Offset 60 holds the description length in UTF-16 units. 13 units from 108 end at 134,
        // past the record. Doubled in 32 bits, 0x80000000 wraps to 0 and 0xFFFFFFFF to 0xFFFFFFFE,
        // so these cases catch a byte count that wraps.
        b.put32(60, chars);
        const Metafile m = Metafile::fromBuffer(finish(b, 0));
        EXPECT_TRUE(m.header().description.empty()) << chars;
    }
}

TEST(Metafile, RejectsWhatIsNotAMetafile)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    const std::vector<uint8_t> sound = soundFile();
    // 87 bytes end inside the header's fixed fields.
    cases.push_back({"short", std::vector<uint8_t>(sound.begin(), sound.begin() + 87)});
    auto patched = [](size_t at, uint32_t v) {
        Bytes b{soundFile()};
        b.put32(at, v);
        return b.data;
    };
    cases.push_back({"type", patched(0, EMR_EOF)});
    // Any value but kEmfSignature at offset 40 marks the bytes as some other format.
    cases.push_back({"signature", patched(40, 0x20464D45)});
    // Header sizes that are too small for the fixed fields, not a multiple of 4, or reaching past
    // the buffer are all refused.
    cases.push_back({"header size small", patched(4, 84)});
    cases.push_back({"header size odd", patched(4, 130)});
    cases.push_back({"header size past end", patched(4, 0xFFFFFFF0)});
    for (const Case& c : cases)
        EXPECT_THROW(Metafile::fromBuffer(c.bytes), EmfError) << c.what;
}

TEST(Metafile, DamagedTailKeepsEarlierRecords)
{
    // Offset of the MOVETOEX record: after the header (132) and SETBKMODE (12).
    const size_t moveTo = 132 + 12;
    struct Case {
        const char* what;
        size_t keep;   // bytes kept of the sound file
        size_t at;     // where to patch a size, or 0
        uint32_t size;
    };
    const Case cases[] = {
        {"size less than 8", 0, moveTo + 4, 4},
        {"size zero", 0, moveTo + 4, 0},
        {"size not a multiple of 4", 0, moveTo + 4, 18},
        {"size past the end", 0, moveTo + 4, 0x7FFFFFF0},
        {"file cut inside a record", moveTo + 10, 0, 0},
        {"file cut inside a prefix", moveTo + 6, 0, 0},
        {"file cut before the EOF record", moveTo, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes b{soundFile()};
        // Overwrites the MOVETOEX size field at moveTo + 4.
        if (c.at)
            b.put32(c.at, c.size);
        // Cutting leaves the header's byte count at 196, more than the buffer holds.
        if (c.keep)
            b.data.resize(c.keep);
        const Metafile m = Metafile::fromBuffer(b.data);
        EXPECT_FALSE(m.damage().empty()) << c.what;
        // Only the header and SETBKMODE survive. For the cut inside a record, 154 bytes keep the
        // MOVETOEX prefix whole but only 2 of its 8 parameter bytes.
        ASSERT_EQ(m.records().size(), 2u) << c.what;
        EXPECT_EQ(m.records()[1].type, EMR_SETBKMODE) << c.what;
        EXPECT_EQ(m.records()[1].size(), 12u) << c.what;
    }
}

TEST(Metafile, StopsAfterEof)
{
    Bytes b{soundFile()};
    record(b, EMR_LINETO, {1, 2}); // trailing bytes after EOF are not records
    // The single byte left over fits no record prefix.
    b.data.push_back(0xAA);
    const Metafile m = Metafile::fromBuffer(b.data);
    EXPECT_TRUE(m.damage().empty());
    EXPECT_EQ(m.records().back().type, EMR_EOF);
    // The count stays at the header's 5, since nothing after EOF becomes a record.
    EXPECT_EQ(m.records().size(), 5u);
}

TEST(Metafile, FromFileReportsUnreadableFiles)
{
    EXPECT_THROW(Metafile::fromFile("/nonexistent/page.emf"), EmfError);
    // "/" exists but is a directory, which cannot be read as a file.
    EXPECT_THROW(Metafile::fromFile("/"), EmfError);
}

TEST(RecordReader, ChecksEveryRead)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    RecordReader r(bytes);
    // Little-endian: bytes 5, 6, 7, 8 at offsets 4..7 form 0x08070605.
    EXPECT_EQ(r.u32(4), 0x08070605u);
    EXPECT_EQ(r.u16(6), 0x0807);
    EXPECT_EQ(r.i8(0), 1);
    // Offset 5 plus 4 bytes needs 9 bytes of an 8-byte buffer.
    EXPECT_THROW(r.u32(5), EmfError);
    EXPECT_THROW(r.u8(8), EmfError);
    // Offsets near the top of size_t must throw rather than wrap around to small positions.
    EXPECT_THROW(r.u32(SIZE_MAX - 1), EmfError);
    EXPECT_THROW(r.span(4, UINT64_MAX - 2), EmfError);
    // Four two-byte items fill the buffer exactly; five would need 10 bytes.
    EXPECT_EQ(r.array(0, 4, 2).size(), 8u);
    EXPECT_THROW(r.array(0, 5, 2), EmfError);
    EXPECT_THROW(r.array(0, UINT64_MAX / 2 + 1, 2), EmfError); // count × size wraps
    EXPECT_EQ(r.utf16(0, 2), std::u16string(u"\u0201\u0403"));
    // sub(2, 4) views bytes 3..6, so its offset 2 is the buffer's offset 4, reading 05 06; its
    // offset 3 would need a fifth byte.
    EXPECT_EQ(r.sub(2, 4).u16(2), 0x0605);
    EXPECT_THROW(r.sub(2, 4).u16(3), EmfError);
    // A tail starting exactly at the end is empty, and one starting past it throws.
    EXPECT_EQ(r.tail(8).size(), 0u);
    EXPECT_THROW(r.tail(9), EmfError);
}

} // namespace
} // namespace corvane::emf
