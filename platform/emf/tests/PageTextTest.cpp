/*
 * Checks pageText, which joins the characters of a page's text-output records in record order.
 * Every text record type contributes, and records that are not text output add nothing.
 * Single-byte strings widen with sign extension, malformed text records are skipped while later
 * ones still count, and the path overload gives an empty string for anything it cannot read. Pages
 * are made with EmfWriter and read back through Metafile::fromBuffer.
 */
#include "platform/emf/PageText.h"

#include <gtest/gtest.h>

#include "platform/emf/EmfWriter.h"
#include "platform/emf/RecordTypes.h"
#include "support/TempDir.h"

namespace corvane::emf {
namespace {

// The first test writes this in pieces across different record types, so it only matches if the
// pieces join in order.
const std::u16string kMarker = u"$#{0F8A3C52-7D1E-4B9A-9C3F-2E6D5A4B1C70}#$";

Metafile read(const EmfWriter& w)
{
    return Metafile::fromBuffer(w.bytes());
}

TEST(PageText, MarkerSplitOverEveryTextRecordTypeIsFoundWhole)
{
    EmfWriter w(1000, 1400, 120);
    const uint32_t font = w.createFont({.height = -12, .faceName = u"Arial"});
    w.selectObject(font);
    w.textA(10, 10, "$#{0F8A");                                  // 83
    w.moveTo(0, 0);                                              // ignored between the pieces
    w.text(20, 10, u"3C52-7D1E", ETO_CLIPPED, {0, 0, 50, 50});   // 84
    w.polyTextA(std::vector<PolyTextA>{{{30, 10}, "-4B9A", 0, {}, {}},
                                       {{40, 10}, "-9C3F", 0, {}, {1, 2, 3, 4, 5}}}); // 96
    w.polyText(std::vector<PolyTextW>{{{50, 10}, u"-2E6D", 0, {}, {}}});                // 97
    w.smallText(60, 10, u"5A4B1C", ETO_NO_RECT);                 // 108, 16-bit
    w.smallText(70, 10, u"70}#$", ETO_NO_RECT | ETO_SMALL_CHARS); // 108, single-byte
    const std::u16string text = pageText(read(w));
    EXPECT_EQ(text, kMarker);
}

TEST(PageText, SingleByteTextIsWidenedAsSignedBytes)
{
    EmfWriter w(100, 100, 96);
    w.textA(0, 0, std::string("A\x7F\x80\xE9\xFF", 5));
    w.polyTextA(std::vector<PolyTextA>{{{0, 0}, std::string("\xC4z", 2), 0, {}, {}}});
    // Bytes from 0x80 up widen as negative values: 0x80 is -128, giving 0xFF80, and 0xE9 gives
    // 0xFFE9.
    EXPECT_EQ(pageText(read(w)), (std::u16string{u'A', 0x7F, 0xFF80, 0xFFE9, 0xFFFF, 0xFFC4, u'z'}));
}

TEST(PageText, SmallTextOutOptions)
{
    struct Case {
        const char* what;
        uint32_t options;
        std::u16string text;
        std::u16string expected;
    };
    // Of these, the cases expect 0x01 and 0x19 to vanish while 0x1A and x remain.
    const std::u16string controls{0x01, 0x19, 0x1A, u'x'};
    // In the single-byte cases no character at or above 0x80 reaches the result, unlike the
    // sign-widened A records.
    const Case cases[] = {
        {"16-bit with rectangle", 0, u"ab\u00E9\u4E2D" + controls, u"ab\u00E9\u4E2D\u001Ax"},
        {"16-bit without rectangle", ETO_NO_RECT, u"ab" + controls, u"ab\u001Ax"},
        {"bytes with rectangle", ETO_SMALL_CHARS, u"ab\u00E9\u007F\u0080" + controls,
         u"ab\u007F\u001Ax"},
        {"bytes without rectangle", ETO_SMALL_CHARS | ETO_NO_RECT, u"ab\u00FF" + controls,
         u"ab\u001Ax"},
    };
    for (const Case& c : cases) {
        EmfWriter w(100, 100, 96);
        w.smallText(1, 2, c.text, c.options, {5, 6, 7, 8});
        EXPECT_EQ(pageText(read(w)), c.expected) << c.what;
    }
}

TEST(PageText, OtherRecordsAddNothing)
{
    EmfWriter w(100, 100, 96);
    w.text(0, 0, u"one");
    // Records that carry strings but are not text output.
    w.createFont({.faceName = u"Times New Roman"});
    w.setDescription(u"app\0doc\0\0");
    // A comment record whose bytes spell letters must still add nothing.
    const std::vector<uint8_t> comment = {4, 0, 0, 0, 'G', 'U', 'I', 'D'};
    w.record(EMR_GDICOMMENT, comment);
    // 40 bytes of 'x' under a type number the reader does not know.
    w.record(107, std::vector<uint8_t>(40, 'x')); // an unknown type
    w.text(0, 0, u"two");
    EXPECT_EQ(pageText(read(w)), u"onetwo");
}

TEST(PageText, MalformedTextRecordsAreSkippedAndLaterOnesCount)
{
    // A text record whose string points outside it, and a poly record with more descriptors than
    // it holds, add nothing; a poly record with one bad string keeps its good ones.
    EmfWriter good(100, 100, 96);
    good.text(0, 0, u"ok");
    good.polyText(std::vector<PolyTextW>{{{0, 0}, u"AA", 0, {}, {}}, {{0, 0}, u"BB", 0, {}, {}}});
    good.smallText(0, 0, u"small");
    good.text(0, 0, u"end");
    std::vector<uint8_t> bytes = good.bytes();
    Metafile m = Metafile::fromBuffer(bytes);
    ASSERT_EQ(pageText(m), u"okAABBsmallend");

    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const auto offsetOf = [&m](size_t index) {
        // A record's offset in the file, found from where its byte span starts in the file buffer.
        return static_cast<size_t>(m.records()[index].bytes.data() - m.bytes().data());
    };
    // Record 0 is the header, so records 1 to 3 are the first three text records in writing order.
    const size_t text = offsetOf(1), poly = offsetOf(2), small = offsetOf(3);
    // Offset 48 of EXTTEXTOUTW is its string offset. In POLYTEXTOUTW the entries start at 40, 40
    // bytes each, with the string offset 12 into an entry. Offset 16 of SMALLTEXTOUT is its
    // character count.
    put32(text + 48, 0xFFFFFFF0);     // offString past the record
    put32(poly + 40 + 40 + 12, 1000); // second string's offset past the record
    put32(small + 16, 0x7FFFFFFF);    // cChars past the record
    // "ok", "BB" and "small" drop out, leaving the good poly string and the last record.
    EXPECT_EQ(pageText(Metafile::fromBuffer(bytes)), u"AAend");
    // Offset 36 is the poly record's string count, which now far exceeds its room, so both its
    // strings go.
    put32(poly + 36, 0x10000000);     // cStrings far more than the record holds
    EXPECT_EQ(pageText(Metafile::fromBuffer(bytes)), u"end");
}

TEST(PageText, DamagedTailKeepsTheTextBeforeIt)
{
    EmfWriter w(100, 100, 96);
    w.text(0, 0, u"before");
    w.text(0, 0, u"after");
    std::vector<uint8_t> bytes = w.bytes();
    const Metafile whole = Metafile::fromBuffer(bytes);
    const size_t after = static_cast<size_t>(whole.records()[2].bytes.data() - whole.bytes().data());
    // 30 bytes ends inside the "after" record, so that record is damaged and only the earlier text
    // survives.
    bytes.resize(after + 30);
    const Metafile cut = Metafile::fromBuffer(bytes);
    EXPECT_FALSE(cut.damage().empty());
    EXPECT_EQ(pageText(cut), u"before");
}

TEST(PageText, FilePathOverload)
{
    test::TempDir dir;
    EmfWriter w(100, 100, 96);
    w.text(0, 0, kMarker);
    const std::string page = (dir.path() / "page.emf").string();
    w.save(page);
    EXPECT_EQ(pageText(page), kMarker);
    // A missing file, a folder and 200 bytes that are no metafile all give an empty string rather
    // than an exception.
    EXPECT_EQ(pageText((dir.path() / "missing.emf").string()), u"");
    EXPECT_EQ(pageText(dir.path().string()), u""); // a folder
    const auto junk = dir.write("junk.emf", std::string(200, 'j'));
    EXPECT_EQ(pageText(junk.string()), u"");
}

} // namespace
} // namespace corvane::emf
