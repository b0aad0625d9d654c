#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

#include <cmath>
#include <thread>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/emf/EmfWriter.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace corvane::gdi {
namespace {

Font font(std::u16string face, int32_t height, int32_t weight = FW_NORMAL, bool italic = false)
{
    return Font(LogFont{.height = height, .weight = weight, .italic = uint8_t(italic),
                        .faceName = std::move(face)});
}

TEST(FontTest, StandardFacesMatchTheirMetricCompatibleFreeFaces)
{
    const struct {
        std::u16string face;
        uint8_t pitchAndFamily;
        std::string family;
    } cases[] = {
        {u"Arial", 0, "Liberation Sans"},
        {u"Calibri", 0, "Carlito"},
        {u"Times New Roman", 0, "Liberation Serif"},
        {u"Courier New", 0, "Liberation Mono"},
        {u"DejaVu Sans", 0, "DejaVu Sans"},
        {u"No Such Face Anywhere", FF_ROMAN, "DejaVu Serif"},
    };
    for (const auto& c : cases) {
        Font f(LogFont{.height = -12, .pitchAndFamily = c.pitchAndFamily, .faceName = c.face});
        EXPECT_EQ(f.family(), c.family) << std::string(c.face.begin(), c.face.end());
    }
}

// Liberation Sans carries Arial's figures: 2048 units to the em, Windows ascent 1854 and
// descent 434, line gap 67, average width 1208, widest advance 2240; 'A' 1366, 'W' 1933, space 569.
TEST(FontTest, TextMetricsAreTheFacesFiguresAtTheEm)
{
    const TextMetrics tm = font(u"Arial", -16).metrics();
    EXPECT_EQ(tm.height, 18);          // 17.875
    EXPECT_EQ(tm.descent, 3);          // 3.39
    EXPECT_EQ(tm.ascent, 15);
    EXPECT_EQ(tm.internalLeading, 2);  // 18 - 16
    EXPECT_EQ(tm.externalLeading, 1);  // 0.52
    EXPECT_EQ(tm.aveCharWidth, 9);     // 9.44
    EXPECT_EQ(tm.maxCharWidth, 18);    // 17.5
    EXPECT_EQ(tm.weight, FW_NORMAL);

    // Calibri's cell is larger than its typographic box by exactly its line gap: no external
    // leading.
    const TextMetrics calibri = font(u"Calibri", -15).metrics();
    EXPECT_EQ(calibri.height, 18);
    EXPECT_EQ(calibri.descent, 4);
    EXPECT_EQ(calibri.externalLeading, 0);

    const ExactMetrics e = font(u"Arial", -2048).exactMetrics();
    EXPECT_DOUBLE_EQ(e.ascent, 1854);
    EXPECT_DOUBLE_EQ(e.descent, 434);
    EXPECT_DOUBLE_EQ(e.aveCharWidth, 1208);
}

TEST(FontTest, PositiveHeightIsTheCellNegativeTheEm)
{
    // Arial's cell is 2288 units for an em of 2048.
    EXPECT_NEAR(font(u"Arial", 2288).emSize(), 2048, 1e-9);
    EXPECT_EQ(font(u"Arial", 2288).metrics().height, 2288);
    EXPECT_EQ(font(u"Arial", -2048).metrics().height, 2288);
    EXPECT_EQ(font(u"Arial", 0).emSize(), 12);
}

TEST(FontTest, AdvancesAreTheGlyphsOwnWithoutKerning)
{
    const Font big = font(u"Arial", -2048);
    EXPECT_EQ(big.charAdvances(u"AW "), (std::vector<int32_t>{1366, 1933, 569}));
    // "AV" kerns in the face; GDI does not kern, nor does this.
    EXPECT_EQ(big.textExtent(u"AV").cx, 1366 + 1366);
    EXPECT_EQ(big.textExtent(u"").cx, 0);

    // Whole units per character, as GDI rounds them: 10.67 + 15.10 + 4.45.
    const Font small = font(u"Arial", -16);
    EXPECT_EQ(small.charAdvances(u"AW "), (std::vector<int32_t>{11, 15, 4}));
    EXPECT_EQ(small.textExtent(u"AW "), (Size{30, 18}));
    EXPECT_NEAR(small.exactWidth(u"AW "), (1366 + 1933 + 569) * 16.0 / 2048, 1e-4);

    // Fractional ems for layout in points: 10.5 pt.
    const Font points = Font::withEmSize(LogFont{.faceName = u"Arial"}, 10.5);
    EXPECT_NEAR(points.exactAdvance(U'A'), 1366 * 10.5 / 2048, 1e-4);
}

TEST(FontTest, StylesAndWidthChangeTheAdvances)
{
    const double regular = font(u"Arial", -2048).exactAdvance(U'a');
    const double bold = font(u"Arial", -2048, FW_BOLD).exactAdvance(U'a');
    EXPECT_NEAR(regular, 1139, 1e-3);
    EXPECT_NEAR(bold, 1139, 1e-3); // Liberation Sans Bold keeps Arial Bold's 'a'
    EXPECT_NE(font(u"Arial", -2048, FW_BOLD).exactAdvance(U'm'), font(u"Arial", -2048).exactAdvance(U'm'));

    // A width of twice the average character width stretches every advance twice.
    Font wide(LogFont{.height = -2048, .width = 2 * 1208, .faceName = u"Arial"});
    EXPECT_NEAR(wide.exactAdvance(U'A'), 2 * 1366, 1e-3);
    EXPECT_EQ(wide.metrics().aveCharWidth, 2 * 1208);
}

TEST(FontTest, CharactersTheFaceLacksAreMeasuredInTheFallbackFace)
{
    const Font f = font(u"Arial", -100);
    EXPECT_GT(f.exactAdvance(U'\u4E2D'), 50);     // a CJK face
    EXPECT_EQ(f.exactAdvance(U'\t'), 0);          // control characters draw nothing
    EXPECT_NEAR(f.exactAdvance(U'\u00A0'), f.exactAdvance(U' '), 1e-9);

    // A surrogate pair: its advance on the first unit, none on the second.
    const std::vector<int32_t> pair = f.charAdvances(u"a\U0001D400b");
    ASSERT_EQ(pair.size(), 4u);
    EXPECT_GT(pair[1], 0);
    EXPECT_EQ(pair[2], 0);
    EXPECT_EQ(pair[3], pair[0] + 0); // 'b' and 'a' share Arial's advance of 1139
}

TEST(FontTest, DeviceContextHoldsTheSelectedFontAndItsResolution)
{
    DeviceContext dc = DeviceContext::screenCompatible();
    EXPECT_EQ(dc.logPixelsY(), 96);
    EXPECT_EQ(heightForPoints(12), -16);
    EXPECT_EQ(heightForPoints(11, 600), -92);
    const Font previous = dc.selectFont(font(u"Arial", -16));
    EXPECT_NE(previous.family(), "");
    EXPECT_EQ(dc.textMetrics().height, 18);
    EXPECT_EQ(dc.textExtent(u"AW ").cx, 30);
}

TEST(FontTest, MeasuringFromManyThreadsAgrees)
{
    const Font f = font(u"DejaVu Serif", -37);
    std::vector<std::thread> threads;
    std::vector<double> widths(4);
    for (size_t t = 0; t < widths.size(); ++t)
        threads.emplace_back([&, t] {
            for (char16_t c = 0x20; c < 0x500; ++c)
                widths[t] += f.exactAdvance(c);
        });
    for (auto& t : threads)
        t.join();
    for (double w : widths)
        EXPECT_DOUBLE_EQ(w, widths[0]);
}

// Where the player puts a text drawn without advances: the left edge of its ink.
double inkLeft(const std::u16string& text, uint32_t align, int32_t x)
{
    emf::EmfWriter w(4000, 1500, 96);
    w.selectObject(w.createFont({.height = -1000, .faceName = u"Times New Roman"}));
    w.setTextAlign(align);
    w.text(x, 200, text);
    const emf::Metafile mf = emf::Metafile::fromBuffer(w.bytes());
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(rec);
    emf::play(mf, cr, {.x = 0, .y = 0, .width = 4000, .height = 1500});
    double ix, iy, iw, ih;
    cairo_recording_surface_ink_extents(rec, &ix, &iy, &iw, &ih);
    cairo_destroy(cr);
    cairo_surface_destroy(rec);
    return ix;
}

// Right-aligned text starts one text width left of its reference point, by the player's own
// advances; that width must be the one measured here.
TEST(FontTest, MeasuredWidthIsTheWidthPlaybackDraws)
{
    const std::u16string text = u"Wafer fiji";
    const double left = inkLeft(text, 0, 100);           // TA_LEFT
    const double right = inkLeft(text, 2, 3900);         // TA_RIGHT
    const double drawn = 3900 - 100 - (right - left);
    EXPECT_NEAR(font(u"Times New Roman", -1000).exactWidth(text), drawn, 2); // ink boxes are whole units
}

} // namespace
} // namespace corvane::gdi

// fontconfig keeps its default language list in a cache it never frees.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
