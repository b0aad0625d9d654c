// Raster operations through the player: each draws a known colour over a known background and
// the pixel is checked against GDI's formula for the operation. On an image the player reads the
// page and must be exact for any colours; where it cannot read the page (a PDF, here a
// recording surface) it must still be exact over black and white.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlayerSupport.h"
#include "platform/emf/EmfWriter.h"
#include "platform/emf/RasterOps.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::emf {
namespace {

using test::Params;

// Colours as image pixels, 0xRRGGBB.
uint32_t colorRef(uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

struct Binary {
    uint32_t rop2;
    const char* name;
    std::function<uint32_t(uint32_t p, uint32_t d)> gdi;
};

const Binary kBinary[] = {
    {R2_BLACK, "R2_BLACK", [](uint32_t, uint32_t) { return 0u; }},
    {R2_NOTMERGEPEN, "R2_NOTMERGEPEN", [](uint32_t p, uint32_t d) { return ~(p | d); }},
    {R2_MASKNOTPEN, "R2_MASKNOTPEN", [](uint32_t p, uint32_t d) { return ~p & d; }},
    {R2_NOTCOPYPEN, "R2_NOTCOPYPEN", [](uint32_t p, uint32_t) { return ~p; }},
    {R2_MASKPENNOT, "R2_MASKPENNOT", [](uint32_t p, uint32_t d) { return p & ~d; }},
    {R2_NOT, "R2_NOT", [](uint32_t, uint32_t d) { return ~d; }},
    {R2_XORPEN, "R2_XORPEN", [](uint32_t p, uint32_t d) { return p ^ d; }},
    {R2_NOTMASKPEN, "R2_NOTMASKPEN", [](uint32_t p, uint32_t d) { return ~(p & d); }},
    {R2_MASKPEN, "R2_MASKPEN", [](uint32_t p, uint32_t d) { return p & d; }},
    {R2_NOTXORPEN, "R2_NOTXORPEN", [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
    {R2_NOP, "R2_NOP", [](uint32_t, uint32_t d) { return d; }},
    {R2_MERGENOTPEN, "R2_MERGENOTPEN", [](uint32_t p, uint32_t d) { return ~p | d; }},
    {R2_COPYPEN, "R2_COPYPEN", [](uint32_t p, uint32_t) { return p; }},
    {R2_MERGEPENNOT, "R2_MERGEPENNOT", [](uint32_t p, uint32_t d) { return p | ~d; }},
    {R2_MERGEPEN, "R2_MERGEPEN", [](uint32_t p, uint32_t d) { return p | d; }},
    {R2_WHITE, "R2_WHITE", [](uint32_t, uint32_t) { return ~0u; }},
};

struct Ternary {
    uint32_t rop;
    const char* name;
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> gdi;
};

const Ternary kTernary[] = {
    {SRCCOPY, "SRCCOPY", [](uint32_t, uint32_t s, uint32_t) { return s; }},
    {SRCPAINT, "SRCPAINT", [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
    {SRCAND, "SRCAND", [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
    {SRCINVERT, "SRCINVERT", [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
    {SRCERASE, "SRCERASE", [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
    {NOTSRCCOPY, "NOTSRCCOPY", [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
    {NOTSRCERASE, "NOTSRCERASE", [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
    {MERGECOPY, "MERGECOPY", [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
    {MERGEPAINT, "MERGEPAINT", [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
    {PATCOPY, "PATCOPY", [](uint32_t p, uint32_t, uint32_t) { return p; }},
    {PATPAINT, "PATPAINT", [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
    {PATINVERT, "PATINVERT", [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
    {DSTINVERT, "DSTINVERT", [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
    {BLACKNESS, "BLACKNESS", [](uint32_t, uint32_t, uint32_t) { return 0u; }},
    {WHITENESS, "WHITENESS", [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
    // Not among the named operations, but what charts use to paint a brush through a mask.
    {0xE20746, "DSPDxax", [](uint32_t p, uint32_t s, uint32_t d) { return (s & p) | (~s & d); }},
};

constexpr uint32_t kPsGeometricFlat = 0x10000 | 0x200;
constexpr uint32_t kNullBrush = 0x80000005;

// Where each kind of drawing call puts its colour, and the pixel checked in the middle of it.
struct Shape {
    const char* name;
    std::function<void(EmfWriter&, uint32_t colour)> draw;
    int x, y;
};

const Shape kShapes[] = {
    {"fill", [](EmfWriter& w, uint32_t c) {
         w.selectObject(w.createBrush(0, c));
         w.selectObject(NULL_PEN);
         w.rectangle({20, 20, 80, 80});
     }, 50, 50},
    {"outline", [](EmfWriter& w, uint32_t c) {
         w.selectObject(w.extCreatePen(kPsGeometricFlat, 10, c));
         w.selectObject(kNullBrush);
         w.rectangle({20, 20, 80, 80});
     }, 20, 50},
    {"line", [](EmfWriter& w, uint32_t c) {
         w.selectObject(w.extCreatePen(kPsGeometricFlat, 10, c));
         w.moveTo(10, 50);
         w.lineTo(90, 50);
         w.lineTo(90, 90);
     }, 50, 50},
};

void background(EmfWriter& w, uint32_t rgb)
{
    w.selectObject(w.createBrush(0, colorRef(rgb)));
    w.selectObject(NULL_PEN);
    w.rectangle({-1, -1, 101, 101});
}

Metafile page(const std::function<void(EmfWriter&)>& draw)
{
    EmfWriter w(100, 100, 96);
    draw(w);
    return Metafile::fromBuffer(w.bytes());
}

// A STRETCHDIBITS over 20..80 with `rop` of a 24-bit bitmap one row high, its pixels 0xRRGGBB.
std::vector<uint8_t> blit(const std::vector<uint32_t>& row, uint32_t rop)
{
    const uint32_t width = uint32_t(row.size()), bytes = (width * 3 + 3) / 4 * 4;
    Params p;
    p.rect(20, 20, 80, 80).i32(20).i32(20);              // bounds, destination origin
    p.i32(0).i32(0).u32(width).i32(1);                    // source rectangle
    p.u32(80).u32(40).u32(120).u32(bytes);                // bitmap info and bits
    p.u32(0).u32(rop).i32(60).i32(60);                    // DIB_RGB_COLORS, operation, size
    p.u32(40).u32(width).i32(1).u16(1).u16(24).u32(0).u32(bytes).i32(0).i32(0).u32(0).u32(0);
    for (uint32_t rgb : row) // blue, green, red
        p.bytes.insert(p.bytes.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
    p.bytes.resize(p.bytes.size() + bytes - width * 3);
    return p.bytes;
}

std::vector<uint8_t> blit(uint32_t rgb, uint32_t rop)
{
    return blit(std::vector<uint32_t>{rgb}, rop);
}

struct Colours {
    uint32_t pen, source, page;
};

// Mixed bits in every channel, so no approximation can pass by chance; and the case of
// a blue pen over a near-white page.
const Colours kAnyColours[] = {{0x3C5AA5, 0xC3A53C, 0x96C30F}, {0x0000FF, 0x33CC66, 0xF8F8F8}};
// Pages of black and white, where the drawing that cannot read the page must be exact too.
const Colours kBlackAndWhite[] = {{0x3C5AA5, 0xC3A53C, 0xFFFFFF}, {0x3C5AA5, 0xC3A53C, 0x000000},
                                  {0xFF00FF, 0x00FFFF, 0xFFFFFF}, {0x00FF00, 0xFF0000, 0x000000}};

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", v & 0xFFFFFF);
    return text;
}

void checkBinary(const Colours& c, bool readable)
{
    for (const Binary& op : kBinary) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(op.name) + ", " + shape.name + ", pen " + hex(c.pen) + " over " + hex(c.page) +
                         (readable ? " on an image" : " where the page cannot be read"));
            const Metafile m = page([&](EmfWriter& w) {
                background(w, c.page);
                w.record(EMR_SETROP2, Params().u32(op.rop2).bytes);
                shape.draw(w, colorRef(c.pen));
            });
            const test::Image img = readable ? test::renderImage(m, 100, 100) : test::renderImageFromRecording(m, 100, 100);
            ASSERT_TRUE(img.report.ok());
            EXPECT_EQ(hex(img.rgb(shape.x, shape.y)), hex(op.gdi(c.pen, c.page)));
        }
    }
}

void checkTernary(const Colours& c, bool readable, const std::function<bool(const Ternary&)>& which)
{
    for (const Ternary& op : kTernary) {
        if (!which(op))
            continue;
        SCOPED_TRACE(std::string(op.name) + ", brush " + hex(c.pen) + ", bitmap " + hex(c.source) + " over " +
                     hex(c.page) + (readable ? " on an image" : " where the page cannot be read"));
        const Metafile m = page([&](EmfWriter& w) {
            background(w, c.page);
            w.selectObject(w.createBrush(0, colorRef(c.pen)));
            w.record(EMR_STRETCHDIBITS, blit(c.source, op.rop));
        });
        const test::Image img = readable ? test::renderImage(m, 100, 100) : test::renderImageFromRecording(m, 100, 100);
        ASSERT_TRUE(img.report.ok());
        EXPECT_EQ(hex(img.rgb(50, 50)), hex(op.gdi(c.pen, c.source, c.page)));
        EXPECT_EQ(hex(img.rgb(10, 10)), hex(c.page)) << "outside the blit";
    }
}

bool every(const Ternary&)
{
    return true;
}

bool paintsThroughAMask(const Ternary& op)
{
    return op.rop == 0xE20746;
}

TEST(EmfRasterOps, BinaryOperationsOnAnImageFollowGdi)
{
    for (const Colours& c : kAnyColours)
        checkBinary(c, true);
}

TEST(EmfRasterOps, BinaryOperationsThatCannotReadThePageAreExactOverBlackAndWhite)
{
    for (const Colours& c : kBlackAndWhite)
        checkBinary(c, false);
}

TEST(EmfRasterOps, BlitOperationsOnAnImageFollowGdi)
{
    for (const Colours& c : kAnyColours)
        checkTernary(c, true, every);
}

TEST(EmfRasterOps, BlitOperationsThatCannotReadThePageAreExactOverBlackAndWhite)
{
    for (const Colours& c : kBlackAndWhite)
        checkTernary(c, false, [](const Ternary& op) { return !paintsThroughAMask(op); });
    // Painting a brush through a mask is exact over any page when the mask is black and white.
    checkTernary({0x3C5AA5, 0xFFFFFF, 0x96C30F}, false, paintsThroughAMask);
    checkTernary({0x3C5AA5, 0x000000, 0x96C30F}, false, paintsThroughAMask);
}

TEST(EmfRasterOps, PicturesDrawnThroughAMaskByThreeBlitsLeaveThePageAroundThem)
{
    // Exclusive-or the picture, and the mask, exclusive-or the picture again: the left half of
    // the mask is black (the picture shows), the right half white (the page stays). Over a page
    // of mixed colours this needs the page, or a drawing that sees the three as one.
    const uint32_t pagePx = 0x96C30F, picture = 0x3C5AA5;
    const Metafile m = page([&](EmfWriter& w) {
        background(w, pagePx);
        w.record(EMR_STRETCHDIBITS, blit({picture, picture}, SRCINVERT));
        w.record(EMR_STRETCHDIBITS, blit({0x000000, 0xFFFFFF}, SRCAND));
        w.record(EMR_STRETCHDIBITS, blit({picture, picture}, SRCINVERT));
    });
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "on an image" : "where the page cannot be read");
        const test::Image img = readable ? test::renderImage(m, 100, 100) : test::renderImageFromRecording(m, 100, 100);
        EXPECT_EQ(hex(img.rgb(30, 50)), hex(picture));
        EXPECT_EQ(hex(img.rgb(70, 50)), hex(pagePx));
        EXPECT_EQ(hex(img.rgb(10, 50)), hex(pagePx));
    }
}

TEST(EmfRasterOps, DashedLinesMixTheirGapsOnce)
{
    // An opaque background fills the gaps of a dashed pen; an exclusive-or must meet every pixel
    // of the line once, with the pen's colour or the background's.
    const Metafile m = page([](EmfWriter& w) {
        background(w, 0xFFFFFF);
        w.setBkMode(2);
        w.setBkColor(colorRef(0x00FF00));
        w.record(EMR_SETROP2, Params().u32(R2_XORPEN).bytes);
        w.selectObject(w.extCreatePen(kPsGeometricFlat | 1 /* PS_DASH */, 4, colorRef(0x0000FF)));
        w.moveTo(0, 50);
        w.lineTo(100, 50);
    });
    const test::Image img = test::renderImage(m, 100, 100);
    const uint32_t pen = 0xFFFFFF ^ 0x0000FF, gap = 0xFFFFFF ^ 0x00FF00, both = pen ^ 0x00FF00;
    int pens = 0, gaps = 0;
    for (int x = 0; x < 100; ++x) {
        const uint32_t px = img.rgb(x, 50);
        pens += px == pen;
        gaps += px == gap;
        EXPECT_NE(hex(px & 0xF0F0F0), hex(both & 0xF0F0F0)) << "pixel " << x << " mixed twice";
    }
    EXPECT_GT(pens, 60);
    EXPECT_GT(gaps, 15);
}

} // namespace
} // namespace corvane::emf
