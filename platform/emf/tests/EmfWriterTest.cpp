/*
 * Builds metafiles with EmfWriter, parses the bytes back with Metafile and checks the header, the
 * record layout and single fields through RecordReader at fixed byte offsets. The tests share the
 * page made by everything(), which holds one record of each kind the writer makes. The last tests
 * check that saving writes the same bytes and that calls the writer refuses throw before anything
 * is written.
 */
#include "platform/emf/EmfWriter.h"

#include <gtest/gtest.h>

#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"
#include "support/TempDir.h"

namespace corvane::emf {
namespace {

// A page with one record of every kind the writer makes.
EmfWriter everything()
{
    // 2480 × 3508 device pixels at 300 dpi; the header test derives the frame, millimetres and
    // micrometres from these numbers.
    EmfWriter w(2480, 3508, 300);
    // The length 16 is given explicitly so that the embedded NUL characters stay in the string,
    // which the header test compares whole.
    w.setDescription(std::u16string(u"corvane\0page 1\0\0", 16));
    w.setMapMode(1);
    w.setWindowOrgEx(0, 0);
    w.setWindowExtEx(2480, 3508);
    w.setViewportOrgEx(0, 0);
    w.setViewportExtEx(2480, 3508);
    w.setWorldTransform({1, 0, 0, 1, 10.5f, -3});
    const uint32_t pen = w.createPen(0, 3, 0x0000FF);
    const uint32_t dashed = w.extCreatePen(0x00010007, 2, 0x00FF00, std::vector<uint32_t>{6, 3});
    const uint32_t brush = w.createBrush(0, 0xFF0000);
    const uint32_t font = w.createFont({.height = -42, .weight = 700, .italic = 1,
                                        .faceName = u"Liberation Sans"});
    w.selectObject(pen);
    w.selectObject(brush);
    w.selectObject(font);
    w.selectObject(NULL_PEN);
    w.setTextColor(0x123456);
    w.setBkColor(0xFFFFFF);
    w.setBkMode(1);
    w.setTextAlign(24);
    w.saveDC();
    w.intersectClipRect({10, 10, 500, 500});
    w.moveTo(10, 20);
    w.lineTo(30, 40);
    w.polyline16(std::vector<PointL>{{1, 2}, {-3, 40}, {5, 6}});
    w.polygon16(std::vector<PointL>{{100, 100}, {200, 100}, {150, 50}});
    w.rectangle({5, 5, 50, 60});
    w.ellipse({6, 7, 80, 90});
    w.beginPath();
    w.moveTo(0, 0);
    w.lineTo(10, 10);
    w.endPath();
    w.fillPath();
    w.strokePath();
    w.restoreDC();
    w.text(100, 200, u"Wide \u00E9", ETO_OPAQUE, {90, 180, 300, 220},
           std::vector<int32_t>{10, 10, 10, 10, 10, 10});
    w.textA(100, 300, "Narrow");
    // The second entry carries three advances (7, 8, 9); RecordFieldsReadBack reads the third of
    // them back.
    w.polyText(std::vector<PolyTextW>{{{1, 1}, u"a", 0, {}, {}}, {{2, 2}, u"bcd", 0, {}, {7, 8, 9}}});
    w.smallText(5, 5, u"small", 0, {1, 2, 3, 4});
    // 3 × 2 pixels, 24 bits: rows of 9 bytes, stored padded to 12, bottom row first.
    DibImage image{3, 2, 24, {}};
    // Pixels 0..17 are given top row first: the first row holds 0..8 and the second 9..17.
    for (uint8_t i = 0; i < 18; ++i)
        image.pixels.push_back(i);
    w.stretchDIBits({400, 400, 700, 600}, image);
    w.deleteObject(dashed);
    w.deleteObject(pen);
    // The pen was created before the dashed pen, so after both are deleted its slot is the lowest
    // free one.
    EXPECT_EQ(w.createBrush(1, 0), pen); // the lowest free slot is used again
    return w;
}

TEST(EmfWriter, WritesAFileTheReaderReadsBackRecordByRecord)
{
    const EmfWriter w = everything();
    const std::vector<uint8_t> bytes = w.bytes();
    const Metafile m = Metafile::fromBuffer(bytes);
    EXPECT_TRUE(m.damage().empty()) << m.damage();

    const EmfHeader& h = m.header();
    EXPECT_EQ(h.bytes, bytes.size());
    // The two records beyond recordCount() are the header and the EOF record that the file begins
    // and ends with.
    EXPECT_EQ(h.records, w.recordCount() + 2);
    EXPECT_EQ(h.handles, 5); // four slots used at most, plus the reserved one
    // Bounds are inclusive: 2480 pixels span 0..2479.
    EXPECT_EQ(h.bounds.right, 2479);
    EXPECT_EQ(h.bounds.bottom, 3507);
    EXPECT_EQ(h.frame.right, 20996); // 2480 px at 300 dpi = 209.97 mm, inclusive
    EXPECT_EQ(h.device.cx, 2480);
    EXPECT_EQ(h.millimeters.cx, 210);
    EXPECT_EQ(h.millimeters.cy, 297);
    // 2480 / 300 in × 25.4 = 209.973 mm = 209973 µm, and 3508 gives 297.011 mm; the millimetre
    // fields round to 210 and 297.
    EXPECT_EQ(h.micrometers.cx, 209973);
    EXPECT_EQ(h.micrometers.cy, 297011);
    EXPECT_EQ(h.description, std::u16string(u"corvane\0page 1\0\0", 16));

    // The records cover the file exactly, in order, header first and EOF last.
    ASSERT_EQ(m.records().size(), h.records);
    size_t at = 0;
    // Each record must start exactly where the one before it ended, so no gap or overlap can pass.
    for (const EmfRecord& r : m.records()) {
        EXPECT_EQ(r.bytes.data(), m.bytes().data() + at);
        at += r.size();
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(m.records().back().type, EMR_EOF);
    EXPECT_EQ(RecordReader(m.records().back()).u32(16), 20u); // nSizeLast
}

// Returns the nth (zero-based) record of `type`. nth counts down only on matching records, and
// when none is left the test fails by the runtime_error.
const EmfRecord& find(const Metafile& m, uint32_t type, int nth = 0)
{
    for (const EmfRecord& r : m.records())
        if (r.type == type && nth-- == 0)
            return r;
    throw std::runtime_error("no record of type " + std::to_string(type));
}

TEST(EmfWriter, RecordFieldsReadBack)
{
    const Metafile m = Metafile::fromBuffer(everything().bytes());

    const RecordReader font(find(m, EMR_EXTCREATEFONTINDIRECTW));
    EXPECT_EQ(font.size(), 104u);
    EXPECT_EQ(font.i32(12), -42);
    EXPECT_EQ(font.i32(28), 700);
    EXPECT_EQ(font.u8(32), 1);
    EXPECT_EQ(font.utf16(40, 15), u"Liberation Sans");
    // The face name fills 15 units (30 bytes) from 40, and the unit after it must be 0.
    EXPECT_EQ(font.u16(40 + 30), 0);

    const RecordReader pen(find(m, EMR_EXTCREATEPEN));
    EXPECT_EQ(pen.u32(28), 0x00010007u);
    EXPECT_EQ(pen.u32(40), 0x00FF00u);
    EXPECT_EQ(pen.u32(48), 2u);
    EXPECT_EQ(pen.u32(56), 3u);

    const RecordReader poly(find(m, EMR_POLYLINE16));
    // The bounds come from the points {1,2}, {-3,40} and {5,6}: -3 is the smallest x and 40 the
    // largest y.
    EXPECT_EQ(poly.rectL(8).left, -3);
    EXPECT_EQ(poly.rectL(8).bottom, 40);
    EXPECT_EQ(poly.u32(24), 3u);
    // After the count at 24 and the first point at 28, the second point (-3, 40) is stored as two
    // 16-bit values at 32 and 34.
    EXPECT_EQ(poly.i16(32), -3);
    EXPECT_EQ(poly.i16(34), 40);

    const RecordReader world(find(m, EMR_SETWORLDTRANSFORM));
    EXPECT_EQ(world.f32(24), 10.5f);

    const RecordReader text(find(m, EMR_EXTTEXTOUTW));
    EXPECT_EQ(text.pointL(36).y, 200);
    // Offset and count are read from the record itself (48 and 44) rather than assumed.
    EXPECT_EQ(text.utf16(text.u32(48), text.u32(44)), u"Wide \u00E9");
    EXPECT_EQ(text.u32(52), ETO_OPAQUE);
    EXPECT_EQ(text.rectL(56).right, 300);
    // The advances' offset is stored at 72; +20 is the sixth 4-byte advance, 10.
    EXPECT_EQ(text.i32(text.u32(72) + 20), 10);
    EXPECT_EQ(RecordReader(find(m, EMR_EXTTEXTOUTA)).u32(72), 0u); // no advances given

    const RecordReader polyText(find(m, EMR_POLYTEXTOUTW));
    EXPECT_EQ(polyText.u32(36), 2u);
    // The test takes the second entry to start 40 bytes after the first, which starts at 40.
    const size_t second = 40 + 40;
    EXPECT_EQ(polyText.utf16(polyText.u32(second + 12), 3), u"bcd");
    // +8 picks the third advance of "bcd", 9.
    EXPECT_EQ(polyText.i32(polyText.u32(second + 36) + 8), 9);

    const RecordReader small(find(m, EMR_SMALLTEXTOUT));
    EXPECT_EQ(small.rectL(36).right, 3);
    EXPECT_EQ(small.utf16(52, 5), u"small");

    const RecordReader dib(find(m, EMR_STRETCHDIBITS));
    EXPECT_EQ(dib.i32(24), 400);              // xDest
    EXPECT_EQ(dib.i32(72), 300);              // cxDest
    EXPECT_EQ(dib.i32(76), 200);              // cyDest
    // The bitmap info and the bits are found through the offset and size pairs stored at 48/52 and
    // 56/60.
    const RecordReader info = dib.sub(dib.u32(48), dib.u32(52));
    EXPECT_EQ(info.i32(4), 3);
    EXPECT_EQ(info.i32(8), 2);                // bottom-up
    EXPECT_EQ(info.u16(14), 24);
    const RecordReader bits = dib.sub(dib.u32(56), dib.u32(60));
    // Each row of 3 × 3 = 9 bytes is padded to 12, so two rows make 24. Byte 0 is 9 and byte 8 is
    // 17 (the bottom row), bytes 9..11 are padding, and byte 12 starts the top row with 0.
    ASSERT_EQ(bits.size(), 24u);
    EXPECT_EQ(bits.u8(0), 9);                 // the bottom row comes first
    EXPECT_EQ(bits.u8(8), 17);
    EXPECT_EQ(bits.u8(9), 0);                 // padding
    EXPECT_EQ(bits.u8(12), 0);
}

TEST(EmfWriter, WritesJpegAndAlphaBlendedPictures)
{
    EmfWriter w(100, 100, 96);
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xD9, 0x01};
    w.stretchEncoded({10, 20, 50, 60}, 64, 48, EmfWriter::Encoding::Jpeg, jpeg);
    w.alphaBlend({0, 0, 30, 10}, DibImage{1, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8}});
    const Metafile m = Metafile::fromBuffer(w.bytes());

    const RecordReader dib(find(m, EMR_STRETCHDIBITS));
    EXPECT_EQ(dib.i32(40), 64);               // cxSrc
    // 40 is the destination rectangle's width, 50 − 10.
    EXPECT_EQ(dib.i32(72), 40);               // cxDest
    const RecordReader info = dib.sub(dib.u32(48), dib.u32(52));
    EXPECT_EQ(info.u32(16), 4u);              // BI_JPEG
    EXPECT_EQ(dib.u32(60), jpeg.size());
    // Byte 4 of the stored data is the last byte of `jpeg`, so the payload went in unchanged.
    EXPECT_EQ(dib.sub(dib.u32(56), dib.u32(60)).u8(4), 0x01);

    const RecordReader blend(find(m, EMR_ALPHABLEND));
    EXPECT_EQ(blend.i32(32), 30);             // cxDest
    EXPECT_EQ(blend.u32(40), 0x01FF0000u);    // source over, per-pixel alpha
    EXPECT_EQ(blend.i32(100), 1);             // cxSrc
    const RecordReader bits = blend.sub(blend.u32(92), blend.u32(96));
    // The 1 × 2 image holds 32-bit pixels {1..4} over {5..8}; stored bottom row first, its first
    // byte is 5.
    EXPECT_EQ(bits.u8(0), 5);                 // the bottom row comes first

    // A 24-bit image for alphaBlend and an encoded picture with a source width of 0 are both
    // refused.
    EXPECT_THROW(w.alphaBlend({0, 0, 1, 1}, DibImage{1, 1, 24, {1, 2, 3}}), std::invalid_argument);
    EXPECT_THROW(w.stretchEncoded({0, 0, 1, 1}, 0, 1, EmfWriter::Encoding::Png, jpeg), std::invalid_argument);
}

TEST(EmfWriter, SaveWritesTheSameBytes)
{
    test::TempDir dir;
    const EmfWriter w = everything();
    const std::string path = (dir / "page.emf").string();
    w.save(path);
    const Metafile m = Metafile::fromFile(path);
    EXPECT_EQ(std::vector<uint8_t>(m.bytes().begin(), m.bytes().end()), w.bytes());
    // A path into a folder that does not exist makes save throw EmfError.
    EXPECT_THROW(w.save((dir / "no/such/folder/page.emf").string()), EmfError);
}

TEST(EmfWriter, RefusesWhatItCannotWrite)
{
    EmfWriter w(10, 10, 96);
    EXPECT_THROW(EmfWriter(0, 10, 96), std::invalid_argument);
    EXPECT_THROW(w.selectObject(1), std::invalid_argument);    // never created
    EXPECT_THROW(w.deleteObject(WHITE_BRUSH), std::invalid_argument);
    // 40000 does not fit in the 16-bit signed coordinates of a polyline16 record.
    EXPECT_THROW(w.polyline16(std::vector<PointL>{{0, 40000}}), std::invalid_argument);
    EXPECT_THROW(w.smallText(0, 0, u"\u4E2D", ETO_SMALL_CHARS), std::invalid_argument);
    // One advance for two characters.
    EXPECT_THROW(w.text(0, 0, u"ab", 0, {}, std::vector<int32_t>{1}), std::invalid_argument);
    // A 2 × 2 24-bit image needs 2 rows of 6 bytes padded to 8, which is 16 bytes, and 11 are
    // given.
    EXPECT_THROW(w.stretchDIBits({0, 0, 1, 1}, DibImage{2, 2, 24, std::vector<uint8_t>(11)}),
                 std::invalid_argument);
    EXPECT_THROW(w.stretchDIBits({0, 0, 1, 1}, DibImage{1, 1, 8, std::vector<uint8_t>(1)}),
                 std::invalid_argument);
    // Nothing refused was written.
    EXPECT_EQ(w.recordCount(), 0u);
}

} // namespace
} // namespace corvane::emf
