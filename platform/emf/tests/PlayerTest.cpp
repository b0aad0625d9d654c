// Hand-made pages played onto images and PDFs: where shapes land under each mapping, what the
// clip lets through, which way bitmaps face, that text reads back, and that damaged records are
// skipped with the rest of the page still drawn.

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "PlayerSupport.h"
#include "platform/emf/EmfWriter.h"
#include "platform/emf/FontCache.h"
#include "platform/emf/Player.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {
namespace {

using test::Params;

// A COLORREF holds red in its low byte, while rgb() reports red in its high byte, so the same
// colour appears with its bytes swapped.
constexpr uint32_t kRedRef = 0x0000FF;  // COLORREF
constexpr uint32_t kBlueRef = 0xFF0000;
constexpr uint32_t kRed = 0xFF0000;     // pixel
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// A 100 × 100 pixel page at 96 dpi, rendered onto a 100 × 100 image so device pixels are image
// pixels.
test::Image render(const std::function<void(EmfWriter&)>& draw)
{
    EmfWriter w(100, 100, 96);
    draw(w);
    // The page passes through the writer's bytes and Metafile's reader, so every drawing test also
    // exercises the reader.
    const Metafile m = Metafile::fromBuffer(w.bytes());
    return test::renderImage(m, 100, 100);
}

void redBrushNoPen(EmfWriter& w)
{
    w.selectObject(w.createBrush(0, kRedRef));
    // With no pen there is no outline, so only the fill colours pixels.
    w.selectObject(NULL_PEN);
}

struct MappingCase {
    const char* name;
    std::function<void(EmfWriter&)> setup;
    RectL rect; // logical units; each case maps it onto device pixels 10..50
};

TEST(EmfPlayer, MappingsPlaceARectangleOnTheSamePixels)
{
    // Viewport origin 20 moves -10 to 10, and window origin -5 moves 5 to 10. An extent ratio of
    // 1000 to 100 divides by 10. With window y extent -1000 and origin y 1000, y 900 maps to (900
    // - 1000) × 100 / -1000 = 10. Isotropic uses the smaller of 0.1 and 0.2. At 96 dpi a lometric
    // unit is about 0.378 pixels, so 27 gives about 10.2.
    const MappingCase cases[] = {
        {"text", [](EmfWriter&) {}, {10, 10, 50, 50}},
        {"viewport origin", [](EmfWriter& w) { w.setViewportOrgEx(20, 20); }, {-10, -10, 30, 30}},
        {"window origin", [](EmfWriter& w) { w.setWindowOrgEx(-5, -5); }, {5, 5, 45, 45}},
        {"anisotropic", [](EmfWriter& w) {
             // Map mode 8 is MM_ANISOTROPIC, 7 MM_ISOTROPIC, 2 MM_LOMETRIC and 3 MM_HIMETRIC.
             w.setMapMode(8);
             w.setWindowExtEx(1000, 1000);
             w.setViewportExtEx(100, 100);
         }, {100, 100, 500, 500}},
        {"anisotropic, y up", [](EmfWriter& w) {
             w.setMapMode(8);
             w.setWindowExtEx(1000, -1000);
             w.setViewportExtEx(100, 100);
             w.setWindowOrgEx(0, 1000);
         }, {100, 900, 500, 500}},
        {"isotropic keeps the smaller scale", [](EmfWriter& w) {
             w.setMapMode(7);
             w.setWindowExtEx(1000, 500);
             w.setViewportExtEx(100, 100);
         }, {100, 100, 500, 500}},
        {"lometric, y up", [](EmfWriter& w) { w.setMapMode(2); }, {27, -27, 132, -132}},
        {"himetric, y up", [](EmfWriter& w) { w.setMapMode(3); }, {265, -265, 1323, -1323}},
        {"world transform", [](EmfWriter& w) { w.setWorldTransform({2, 0, 0, 2, 10, 10}); }, {0, 0, 20, 20}},
        {"restored context", [](EmfWriter& w) {
             // restoreDC(-2) goes back past both saves, undoing the viewport origin of 500.
             w.saveDC();
             w.setViewportOrgEx(500, 500);
             w.saveDC();
             w.restoreDC(-2);
         }, {10, 10, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Image img = render([&](EmfWriter& w) {
            c.setup(w);
            redBrushNoPen(w);
            w.rectangle(c.rect);
        });
        ASSERT_TRUE(img.report.ok());
        EXPECT_EQ(img.rgb(30, 30), kRed);
        // Pixels 12 and 47 sit just inside the expected edges and 7 and 53 just outside, leaving
        // room for rounding of the metric cases.
        EXPECT_EQ(img.rgb(12, 12), kRed);
        EXPECT_EQ(img.rgb(47, 47), kRed);
        EXPECT_EQ(img.rgb(7, 30), kWhite);
        EXPECT_EQ(img.rgb(30, 53), kWhite);
        EXPECT_EQ(img.rgb(70, 70), kWhite);
    }
}

TEST(EmfPlayer, ClipLimitsDrawingAndRestoreLiftsIt)
{
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> clip;
        bool left, middle, right; // pixels at x = 20, 45, 70 inside a rectangle from 10 to 90
    };
    const Case cases[] = {
        {"intersect", [](EmfWriter& w) { w.intersectClipRect({0, 0, 30, 100}); }, true, false, false},
        {"exclude", [](EmfWriter& w) { w.record(EMR_EXCLUDECLIPRECT, Params().rect(40, 0, 60, 100).bytes); },
         true, false, true},
        {"region copy then or", [](EmfWriter& w) {
             // Region data size 48 (a 32-byte header plus one 16-byte rectangle) and mode 5,
             // RGN_COPY. Then the region header follows: size 32, type 1, one rectangle, 16 bytes
             // of rectangles, the bounds and the rectangle itself.
             Params copy;
             copy.u32(48).u32(5).u32(32).u32(1).u32(1).u32(16).rect(0, 0, 30, 100).rect(0, 0, 30, 100);
             w.record(EMR_EXTSELECTCLIPRGN, copy.bytes);
             Params orRegion;
             // Mode 2 is RGN_OR, adding the band 60..100 to the copied 0..30 so only the middle is
             // cut out.
             orRegion.u32(48).u32(2).u32(32).u32(1).u32(1).u32(16).rect(60, 0, 100, 100).rect(60, 0, 100, 100);
             w.record(EMR_EXTSELECTCLIPRGN, orRegion.bytes);
         }, true, false, true},
        {"restored", [](EmfWriter& w) {
             w.saveDC();
             w.intersectClipRect({0, 0, 30, 100});
             // Restoring the saved state drops the clip set after saveDC.
             w.restoreDC();
         }, true, true, true},
        {"clip path", [](EmfWriter& w) {
             w.beginPath();
             w.rectangle({0, 0, 30, 100});
             w.endPath();
             // The path becomes the clip with mode 5, RGN_COPY.
             w.record(EMR_SELECTCLIPPATH, Params().u32(5).bytes);
         }, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Image img = render([&](EmfWriter& w) {
            c.clip(w);
            redBrushNoPen(w);
            w.rectangle({10, 10, 90, 50});
        });
        EXPECT_EQ(img.rgb(20, 30), c.left ? kRed : kWhite);
        EXPECT_EQ(img.rgb(45, 30), c.middle ? kRed : kWhite);
        EXPECT_EQ(img.rgb(70, 30), c.right ? kRed : kWhite);
    }
}

// A STRETCHDIBITS record of a 2 × 2, 24-bit bitmap whose top row is red and bottom row blue,
// stored top-down (negative height) or bottom-up.
std::vector<uint8_t> stretchDiBits(bool topDown)
{
    Params p;
    // The 8-byte prefix plus 72 parameter bytes puts the 40-byte info header at offset 80 and the
    // 16 pixel bytes at 120, the values given below.
    p.rect(0, 0, 99, 99).i32(0).i32(0);              // bounds, destination origin
    p.i32(0).i32(0).i32(2).i32(2);                   // source rectangle
    p.u32(80).u32(40).u32(120).u32(16);              // bitmap info and bits
    // SRCCOPY, stretching the 2 × 2 source to 100 × 100.
    p.u32(0).u32(0xCC0020).i32(100).i32(100);        // DIB_RGB_COLORS, SRCCOPY, destination size
    // Info header: 40 bytes, width 2, height -2 for top-down rows, one plane, 24 bits, no
    // compression, 16 bytes of pixels.
    p.u32(40).i32(2).i32(topDown ? -2 : 2).u16(1).u16(24).u32(0).u32(16).i32(0).i32(0).u32(0).u32(0);
    // Each row holds two BGR pixels padded from 6 to 8 bytes, since rows take a multiple of 4
    // bytes; red is 0, 0, 255 in that order.
    const uint8_t red[8] = {0, 0, 255, 0, 0, 255, 0, 0}, blue[8] = {255, 0, 0, 255, 0, 0, 0, 0};
    // A bottom-up bitmap stores its bottom row first, so blue leads unless the rows run top-down.
    const uint8_t* rows[2] = {topDown ? red : blue, topDown ? blue : red};
    for (const uint8_t* row : rows)
        p.bytes.insert(p.bytes.end(), row, row + 8);
    return p.bytes;
}

TEST(EmfPlayer, BitmapsFaceUpWhicheverWayTheirRowsRun)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const test::Image img = render([&](EmfWriter& w) { w.record(EMR_STRETCHDIBITS, stretchDiBits(topDown)); });
        // Each source row stretches over 50 pixels, so y 10 lies in the top row and y 90 in the
        // bottom one.
        EXPECT_EQ(img.rgb(50, 10), kRed);
        EXPECT_EQ(img.rgb(50, 90), kBlue);
    }
    // The writer's own bitmaps (bottom-up) come out the same way.
    const test::Image img = render([](EmfWriter& w) {
        DibImage image{1, 2, 24, {0, 0, 255, 255, 0, 0}}; // top red, bottom blue
        w.stretchDIBits({0, 0, 100, 100}, image);
    });
    EXPECT_EQ(img.rgb(50, 10), kRed);
    EXPECT_EQ(img.rgb(50, 90), kBlue);
}

// The box of the dark pixels of an image, as {left, top, right, bottom}; all -1 when none.
RectL inkBox(const test::Image& img, int width, int height)
{
    RectL box{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((img.rgb(x, y) & 0xFF) < 128) {
                box.left = box.left < 0 ? x : std::min(box.left, x);
                // Rows are scanned from the top, so the first dark pixel fixes top and each later
                // one moves bottom down.
                box.top = box.top < 0 ? y : box.top;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
    return box;
}

TEST(EmfPlayer, TextAlignmentPlacesTheStringAroundItsReference)
{
    // "HHHH" at 20 pixels from the reference point (50, 50) of a 100 × 100 page.
    struct Case {
        const char* name;
        uint32_t align;
        bool (*fits)(const RectL& ink);
    };
    // Align 0 is TA_LEFT|TA_TOP, 2 TA_RIGHT, 6 TA_CENTER, 24 TA_BASELINE and 8 TA_BOTTOM. H has no
    // descender, so on the baseline its ink ends near y 50, while with TA_BOTTOM the font's
    // descent lifts the ink above 47.
    const Case cases[] = {
        {"left top", 0, [](const RectL& i) { return i.left >= 49 && i.left <= 53 && i.top >= 50 && i.top <= 56; }},
        {"right", 2, [](const RectL& i) { return i.right >= 46 && i.right <= 51 && i.left < 40; }},
        {"center", 6, [](const RectL& i) { return i.left < 45 && i.right > 55 && std::abs((i.left + i.right) / 2 - 50) <= 2; }},
        {"baseline", 24, [](const RectL& i) { return i.bottom >= 47 && i.bottom <= 50 && i.top < 40; }},
        {"bottom", 8, [](const RectL& i) { return i.bottom < 47 && i.bottom >= 40; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Image img = render([&](EmfWriter& w) {
            w.selectObject(w.createFont({.height = -20, .faceName = u"Arial"}));
            // Mode 1 is TRANSPARENT, so no background box enlarges the ink box.
            w.setBkMode(1);
            w.setTextAlign(c.align);
            w.text(50, 50, u"HHHH");
        });
        const RectL ink = inkBox(img, 100, 100);
        ASSERT_GE(ink.left, 0) << "nothing drawn";
        EXPECT_TRUE(c.fits(ink)) << ink.left << "," << ink.top << " - " << ink.right << "," << ink.bottom;
    }
}

TEST(EmfPlayer, UpdateCurrentPositionChainsStrings)
{
    // With TA_UPDATECP the second string starts where the first ended.
    const test::Image img = render([](EmfWriter& w) {
        w.selectObject(w.createFont({.height = -20, .faceName = u"Arial"}));
        w.setBkMode(1);
        // 1 is TA_UPDATECP: the 0, 0 given to text() is not used, and each string starts where the
        // current position stands, first 10, 40 from moveTo.
        w.setTextAlign(1);
        w.moveTo(10, 40);
        w.text(0, 0, u"HH");
        w.text(0, 0, u"HH");
    });
    const RectL ink = inkBox(img, 100, 100);
    EXPECT_GE(ink.left, 9);
    EXPECT_GE(ink.right, 60); // four H at 20 px are over 50 px wide
    EXPECT_GE(ink.top, 40);
}

TEST(EmfPlayer, OpaqueTextRectangleTakesTheBackgroundColour)
{
    const test::Image img = render([](EmfWriter& w) {
        w.setBkColor(kBlueRef);
        // ETO_OPAQUE fills the rectangle with the background colour even for an empty string.
        w.text(10, 10, u"", ETO_OPAQUE, {10, 10, 50, 50});
    });
    EXPECT_EQ(img.rgb(30, 30), kBlue);
    EXPECT_EQ(img.rgb(60, 60), kWhite);
}

TEST(EmfPlayer, TextIsExtractableFromThePdf)
{
    EmfWriter w(800, 400, 96);
    w.selectObject(w.createFont({.height = -24, .faceName = u"Arial"}));
    w.setBkMode(1);
    w.text(20, 40, u"Hello corvane");
    // Byte 0xE9 is expected back as é in the PDF, unlike pageText, which widens it as a signed
    // byte.
    w.textA(20, 100, "Caf\xE9 au lait");
    const int32_t dx[5] = {30, 30, 30, 30, 30};
    // Each of the five letters advances 30 units, spreading the word without changing the letters
    // pdftotext reads.
    w.text(20, 160, u"Wider", 0, {}, dx);
    w.polyText(std::vector<PolyTextW>{{{20, 220}, u"First piece", 0, {}, {}}, {{20, 280}, u"Second piece", 0, {}, {}}});
    w.smallText(20, 340, u"Small text", ETO_NO_RECT);
    // charSet 128 is SHIFTJIS_CHARSET, so this font's single-byte text is decoded as Shift-JIS.
    w.selectObject(w.createFont({.height = -24, .charSet = 128, .faceName = u"Sans"}));
    w.textA(400, 40, "\x82\xA0\x82\xA2"); // Shift-JIS for U+3042 U+3044
    const Metafile m = Metafile::fromBuffer(w.bytes());
    const test::PdfResult pdf = test::renderPdf(m);
    ASSERT_TRUE(pdf.report.ok());
    const auto text = test::pdfText(pdf.bytes);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    const std::u32string have = test::squeeze(test::toUtf32(*text));
    // Each wanted string is squeezed like the PDF text, so spaces between words do not matter.
    std::vector<const char*> wanted = {"Hellocorvane", "Caf\xC3\xA9" "aulait", "Wider", "Firstpiece", "Secondpiece",
                                       "Smalltext"};
    // The Japanese string needs an installed face with kana (fonts-droid-fallback, for one).
    if (FontCache::shared().fallbackFor(U'\u3042', 400, false))
        wanted.push_back("\xE3\x81\x82\xE3\x81\x84");
    for (const char* want : wanted)
        EXPECT_NE(have.find(test::squeeze(test::toUtf32(want))), std::u32string::npos) << want << " in " << *text;
}

TEST(EmfPlayer, StandardFacesMapToMetricCompatibleFaces)
{
    struct Case {
        const char* requested;
        const char* expected;
    };
    for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"Times New Roman", "Liberation Serif"},
                          Case{"Courier New", "Liberation Mono"}, Case{"Calibri", "Carlito"},
                          Case{"Cambria", "Caladea"}}) {
        EXPECT_EQ(FontCache::substitute(c.requested), c.expected);
        const FontFace& face = FontCache::shared().face(c.requested, 400, false);
        // Reports which face was found, so a missing substitute font shows by name.
        if (face.family != c.expected)
            ADD_FAILURE() << c.requested << " matched " << face.family << "; is " << c.expected << " installed?";
        EXPECT_NE(face.glyphFor(U'A'), 0u);
    }
    // The same request gives the same cached face.
    EXPECT_EQ(&FontCache::shared().face("Arial", 700, true), &FontCache::shared().face("arial", 700, true));
}

TEST(EmfPlayer, DamagedRecordsAreSkippedAndTheRestDrawn)
{
    const test::Image img = render([](EmfWriter& w) {
        redBrushNoPen(w);
        w.record(EMR_RECTANGLE, Params().i32(0).i32(0).bytes);                 // too short
        w.record(EMR_POLYGON16, Params().rect(0, 0, 9, 9).u32(0x7FFFFFFF).i32(0).i32(0).bytes); // count past the end
        w.record(EMR_EXTTEXTOUTW, Params().rect(0, 0, 9, 9).u32(1).bytes);      // cut inside its text
        w.record(0x7777, Params().u32(1).bytes);                              // unknown type
        // An absurd height: the string drawn with it is dropped without counting as damage, so the
        // damaged count stays 3.
        w.selectObject(w.createFont({.height = -12779760, .faceName = u"Courier New"}));
        w.text(0, 0, u"no page holds this size");                             // skipped, not fatal
        w.rectangle({10, 10, 50, 50});
    });
    // The three damaged records and the unknown type are counted, yet ok() holds and the rectangle
    // after them is still drawn.
    EXPECT_EQ(img.report.damaged, 3u);
    EXPECT_EQ(img.report.unknown, 1u);
    EXPECT_TRUE(img.report.ok());
    EXPECT_EQ(img.rgb(30, 30), kRed);
}

TEST(EmfPlayer, PageSizeFollowsTheFrame)
{
    EmfWriter w(816, 1056, 96); // 8.5 × 11 inches
    const Metafile m = Metafile::fromBuffer(w.bytes());
    // 816 pixels at 96 dpi are 8.5 inches, or 612 points; 1056 pixels are 11 inches, or 792
    // points.
    const PageSize page = pageSize(m.header());
    // The frame's edges are inclusive: the page is exactly the size the writer was given.
    EXPECT_NEAR(page.width, 612, 1e-9);
    EXPECT_NEAR(page.height, 792, 1e-9);
}

} // namespace
} // namespace corvane::emf
