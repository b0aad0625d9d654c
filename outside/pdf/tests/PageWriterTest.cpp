// Pages as the page writer makes them: what a viewer shows (rendered with pdftoppm), the text
// readers find, and the fonts embedded.

#include <set>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"
#include "outside/pdf/tests/RecordWords.h"
#include "platform/emf/EmfWriter.h"
#include "platform/emf/FontCache.h"
#include "platform/emf/RecordTypes.h"
#include "platform/text/Utf16.h"

namespace pdf::test {
namespace {

using namespace corvane::emf;
using PageWriting = PdfTest;

// Packs each value as four little-endian bytes, the layout of a metafile record's 32-bit
// parameters. For example, {7} gives 07 00 00 00.
std::vector<uint8_t> u32s(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

TEST_F(PageWriting, ShapesPicturesTilesBlendsAndTextLookAsPlayed)
{
    // 200 × 200 pixels at 96 dpi: a 150-point square page; pixel p is 0.75 p points.
    EmfWriter w(200, 200, 96);
    w.selectObject(NULL_PEN);
    w.selectObject(w.createBrush(0, 0x0000FF)); // red
    w.rectangle({10, 10, 60, 60});
    w.record(EMR_SETROP2, u32s({7}));           // R2_XORPEN: white paper ^ blue is yellow
    w.selectObject(w.createBrush(0, 0xFF0000));
    w.rectangle({70, 10, 120, 60});
    // Mode 13 is R2_COPYPEN, so the hatch and the picture after it are drawn plainly rather than
    // XORed.
    w.record(EMR_SETROP2, u32s({13}));
    w.selectObject(w.createBrush(2, 0x000000, 4)); // black cross hatch
    w.rectangle({130, 10, 190, 60});
    DibImage picture{2, 1, 24, {0, 0, 255, 255, 0, 0}}; // red, blue
    // A DIB stores 24-bit pixels as blue, green, red, so the two pixels are red then blue.
    // Stretched to 100 pixels across, x 10–60 is red and 60–110 is blue, which the probes at 35
    // and 85 check.
    w.stretchDIBits({10, 70, 110, 120}, picture);
    w.selectObject(w.createFont({.height = -40, .faceName = u"Arial"}));
    w.setBkMode(1);
    w.text(130, 75, u"HH");
    const std::string emf = (dir / "page.emf").string();
    w.save(emf);

    CPDFDocument doc;
    ASSERT_NE(doc.AddPage(u16(emf)), nullptr);
    saveAndOpen(doc);
    const Image image = renderPage(outPath(), (dir / "page").string());
    if (image.rgb.empty())
        GTEST_SKIP() << "pdftoppm is not available";
    ASSERT_NEAR(image.width, 150, 1);
    // Converts metafile pixels to page points, with y measured from the bottom. Pixel (35, 35)
    // becomes (26.25, 123.75) points.
    auto at = [&](double px, double py) { return image.colour(px * 0.75, 150 - py * 0.75); };
    EXPECT_EQ(at(35, 35), 0xFF0000u);
    EXPECT_EQ(at(95, 35), 0xFFFF00u);
    EXPECT_EQ(at(35, 95), 0xFF0000u);
    EXPECT_EQ(at(85, 95), 0x0000FFu);
    auto dark = [](const unsigned char* p) { return p[0] < 200 && p[1] < 200 && p[2] < 200; };
    // The hatched square covers pixels 130–190 × 10–60, which is 45 × 37.5 points, about 1690
    // rendered pixels. A hatch darkens only part of them.
    const int hatch = image.count(130 * 0.75, 150 - 60 * 0.75, 190 * 0.75, 150 - 10 * 0.75, dark);
    EXPECT_GT(hatch, 150);   // lines every 8 pixels both ways…
    EXPECT_LT(hatch, 1200);  // …and not a solid fill
    // The text area, pixels 130–190 × 75–120, is about 45 × 34 points.
    EXPECT_GT(image.count(130 * 0.75, 150 - 120 * 0.75, 190 * 0.75, 150 - 75 * 0.75, dark), 100); // "HH"
}

TEST_F(PageWriting, LettersSpacedOneByOneComeBackAsWords)
{
    EmfWriter w(900, 200, 96);
    w.selectObject(w.createFont({.height = -20, .faceName = u"Arial"}));
    w.setBkMode(1);
    const std::u16string text = u"Tracé des Coordonnées";
    // With a 20-pixel font, a 19-pixel advance per letter leaves gaps between the letters. The
    // text must still come back from the PDF as whole words.
    const std::vector<int32_t> dx(text.size(), 19); // far wider than the letters
    w.text(20, 40, text, 0, {}, dx);
    w.text(20, 100, u"Second line", 0, {}, std::vector<int32_t>(11, 16));
    // Glyph ids alone, as some printers write text: the face's characters stand for them.
    const FontFace& face = FontCache::shared().face("Arial", 400, false);
    std::u16string ids;
    for (char32_t c : U"Indices")
        if (c)
            ids += char16_t(face.glyphFor(c));
    // The string holds glyph ids of the face, not characters, looked up from the same font cache
    // used for playback.
    w.text(20, 160, ids, 0x10 /* ETO_GLYPH_INDEX */, {}, std::vector<int32_t>(ids.size(), 17));
    const std::string emf = (dir / "spaced.emf").string();
    w.save(emf);

    CPDFDocument doc;
    ASSERT_NE(doc.AddPage(u16(emf)), nullptr);
    saveAndOpen(doc);
    const std::vector<RecordText> records = recordTexts(Metafile::fromFile(emf));
    ASSERT_EQ(records.size(), 5u); // one string per word of the two records
    // Checks both pdftotext's layout order and, with -raw, the order the content draws in.
    for (bool raw : {false, true}) {
        const auto pages = pdfPageTexts(outPath(), raw);
        if (!pages)
            GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_EQ(pages->size(), 1u);
        // The five words are the three of "Tracé des Coordonnées" and the two of "Second line".
        // The glyph-index record is checked separately below.
        const WordCount count = wholeWords(records, pages->front());
        EXPECT_EQ(count.total, 5u);
        EXPECT_EQ(count.found, 5u) << (raw ? "-raw: " : "") << pages->front();
        EXPECT_NE(pages->front().find("Indices"), std::string::npos) << pages->front();
    }
}

TEST_F(PageWriting, EachFaceIsEmbeddedOnceAsASubsetForAllPages)
{
    CPDFDocument doc;
    for (int i = 0; i < 3; ++i) {
        EmfWriter w(400, 200, 96);
        w.selectObject(w.createFont({.height = -20, .faceName = u"Arial"}));
        // Every page uses the same regular face and the same bold face, so a PDF that embeds fonts
        // per page would hold six descriptors instead of two.
        w.text(10, 10, u"Page " + std::u16string(1, char16_t(u'1' + i)));
        w.selectObject(w.createFont({.height = -20, .weight = 700, .faceName = u"Arial"}));
        w.text(10, 60, u"Bold");
        const std::string emf = (dir / ("p" + std::to_string(i) + ".emf")).string();
        w.save(emf);
        ASSERT_NE(doc.AddPage(u16(emf)), nullptr);
    }
    auto pdf = saveAndOpen(doc);
    std::multiset<std::string> files;
    for (QPDFObjectHandle o : pdf->getAllObjects()) {
        if (!o.isDictionary() || !o.getKey("/Type").isNameAndEquals("/FontDescriptor"))
            continue;
        const std::string name = o.getKey("/FontName").getName();
        // getName includes the leading slash. In "/ABCDEF+LiberationSans", index 0 is '/', indices
        // 1–6 hold the tag, 7 is '+', and substr(8) is the face name.
        ASSERT_GT(name.size(), 8u);
        EXPECT_EQ(name[7], '+') << name; // a subset's tag
        EXPECT_TRUE(o.getKey("/FontFile2").isStream()) << name;
        files.insert(name.substr(8));
    }
    EXPECT_EQ(files.size(), 2u); // the regular and the bold face, each once
    // Arial is expected to resolve to Liberation Sans on the test machine.
    EXPECT_EQ(files.count("LiberationSans"), 1u);
    EXPECT_EQ(files.count("LiberationSans-Bold"), 1u);
    // Each font on each page carries a /ToUnicode map, so text extraction can turn the subset's
    // glyphs back into characters.
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*pdf).getAllPages()) {
        QPDFObjectHandle font = page.getObjectHandle().getKey("/Resources").getKey("/Font");
        for (const std::string& key : font.getKeys())
            EXPECT_TRUE(font.getKey(key).getKey("/ToUnicode").isStream());
    }
}

} // namespace
} // namespace pdf::test
