/*
 * Checks PageCanvas and Picture by playing each finished metafile back with the emf player onto
 * cairo surfaces and examining the result. The checks cover pixel colours on an image of one pixel
 * per point, ink extents on a recording surface, and the text and raw fields of the recorded text
 * record. Helpers build PNG and JPEG inputs in memory with cairo and libjpeg. The last test feeds
 * Picture::decode bytes it must refuse.
 */
#include "outside/office/print/PageCanvas.h"

#include <cairo.h>
#include <cstdio>
#include <jpeglib.h>
#include <cmath>
#include <gtest/gtest.h>

#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/emf/Player.h"
#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"

namespace corvane::office::print {
namespace {

// The page played onto an image of one pixel per point.
struct Rendered {
    cairo_surface_t* surface;
    // With whiteBackground set, any area the page leaves blank reads back as 0xFFFFFF.
    explicit Rendered(const std::vector<uint8_t>& emf, double w, double h)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
        cairo_t* cr = cairo_create(surface);
        emf::play(emf::Metafile::fromBuffer(emf), cr, {.width = w, .height = h, .whiteBackground = true, .hairline = 1});
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    ~Rendered() { cairo_surface_destroy(surface); }
    uint32_t at(int x, int y) const
    {
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                            y * cairo_image_surface_get_stride(surface));
        // cairo keeps RGB24 pixels as native 32-bit words with red in bits 16 to 23, so a page
        // colour of 0x0000FF (red in 0x00BBGGRR) reads back here as 0xFF0000; the unused top byte
        // is masked off.
        return row[x] & 0xFFFFFF; // 0xRRGGBB
    }
};

// The ink of the page's drawing, in points.
RectPt inkOf(const std::vector<uint8_t>& emf, double w, double h)
{
    // A recording surface has no bounds, so ink drawn off the page still counts; because the
    // player is given the page's size in points, the extents come back in points.
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(rec);
    emf::play(emf::Metafile::fromBuffer(emf), cr, {.width = w, .height = h});
    cairo_destroy(cr);
    double x, y, iw, ih;
    cairo_recording_surface_ink_extents(rec, &x, &y, &iw, &ih);
    cairo_surface_destroy(rec);
    return {x, y, x + iw, y + ih};
}

TEST(PageCanvasTest, TextIsDrawnWhereItWasMeasured)
{
    // The same run is drawn at three resolutions: rounding to device units differs with the dpi,
    // but each must stay within the tolerances below.
    for (int dpi : {72, 300, 600}) {
        PageCanvas page(612, 792, dpi);
        const FontSpec font{.face = u"Times New Roman", .size = 24};
        std::vector<double> adv;
        measuringFont(font).exactAdvances(u"HIHIHIHIHIHIHIHIHIHIH", adv);
        page.text(100, 200, u"HIHIHIHIHIHIHIHIHIHIH", font, 0x000000, adv);
        const auto emf = page.finish();
        EXPECT_EQ(emf::pageText(emf::Metafile::fromBuffer(emf)), u"HIHIHIHIHIHIHIHIHIHIH");
        double width = 0;
        for (double a : adv)
            width += a;
        // 'H' and 'I' have small side bearings: the ink spans the measured advance less them.
        const RectPt ink = inkOf(emf, 612, 792);
        EXPECT_NEAR(ink.left, 100, 2) << dpi;
        EXPECT_NEAR(ink.right, 100 + width, 2) << dpi;
        EXPECT_NEAR(ink.bottom, 200, 1) << dpi;            // capitals sit on the baseline
        // 24 * 0.662 is about 15.9, so the top is expected near 184.1.
        EXPECT_NEAR(ink.top, 200 - 24 * 0.662, 1) << dpi; // Liberation Serif's cap height
    }
}

TEST(PageCanvasTest, AdvancesGivenByTheHostPlaceEveryCharacter)
{
    PageCanvas page(200, 100, 600);
    // Advances of 50, 50 and 0 place the three I's at x = 10, 60 and 110, far from the font's own
    // spacing; the last advance only ends the run.
    const std::vector<double> spread = {50, 50, 0};
    page.text(10, 50, u"III", {.face = u"Arial", .size = 20}, 0x0000FF, spread);
    // The last I is 100 points right of the first.
    const RectPt ink = inkOf(page.finish(), 200, 100);
    const double stem = measuringFont({.face = u"Arial", .size = 20}).exactAdvance(U'I');
    EXPECT_NEAR(ink.right - ink.left, 100 + stem * 0.4, 3);

    // The record carries one advance per character in device units, summing to the run.
    const emf::Metafile mf = emf::Metafile::fromBuffer(page.finish());
    // finish() is const, so calling it a second time gives the same page again for reading its
    // records.
    for (const emf::EmfRecord& r : mf.records())
        if (r.type == emf::EMR_EXTTEXTOUTW) {
            emf::RecordReader rd(r);
            EXPECT_EQ(rd.u32(36 + 8), 3u); // characters
            const uint32_t offDx = rd.u32(72);
            EXPECT_EQ(rd.i32(offDx) + rd.i32(offDx + 4), std::lround(110 * 600 / 72.0) - std::lround(10 * 600 / 72.0));
        }
}

TEST(PageCanvasTest, ShapesFillAndStrokeTheirRectangles)
{
    PageCanvas page(100, 100, 600);
    page.fillRect({10, 10, 40, 40}, 0x0000FF); // red
    page.strokeRect({50, 50, 90, 90}, {.width = 4, .color = 0xFF0000});
    page.ellipse({10, 60, 40, 90}, 0x00FF00, std::nullopt);
    page.line(0, 95, 100, 95, {.width = 2, .color = 0x000000, .dash = Stroke::Dash::Solid});
    const PointPt triangle[] = {{60, 10}, {90, 10}, {75, 40}};
    page.polygon(triangle, 0x00FFFF, Stroke{.width = 1});
    const Rendered r(page.finish(), 100, 100);
    EXPECT_EQ(r.at(25, 25), 0xFF0000u);
    EXPECT_EQ(r.at(45, 25), 0xFFFFFFu);
    // A 4-point pen centred on the edge at x = 50 covers about 48 to 52, so the sampled column
    // lies inside the line.
    EXPECT_EQ(r.at(50, 70), 0x0000FFu); // the frame's left edge
    EXPECT_EQ(r.at(70, 70), 0xFFFFFFu); // not filled
    EXPECT_EQ(r.at(25, 75), 0x00FF00u);
    EXPECT_EQ(r.at(50, 95), 0x000000u);
    // The triangle's fill of 0x00FFFF reads back as 0xFFFF00; at y = 20 it spans x = 65 to 85, so
    // (75, 20) is inside it.
    EXPECT_EQ(r.at(75, 20), 0xFFFF00u);
}

TEST(PageCanvasTest, ClipsCutWhatIsDrawnInsideThem)
{
    PageCanvas page(100, 100, 300);
    page.pushClip({0, 0, 50, 100});
    page.fillRect({0, 0, 100, 100}, 0x0000FF);
    page.popClip();
    // This fill is drawn after popClip(), so it covers the full width, including x = 75, which the
    // clip cut from the red fill.
    page.fillRect({0, 60, 100, 100}, 0x00FF00);
    const Rendered r(page.finish(), 100, 100);
    EXPECT_EQ(r.at(25, 25), 0xFF0000u);
    EXPECT_EQ(r.at(75, 25), 0xFFFFFFu);
    EXPECT_EQ(r.at(75, 80), 0x00FF00u);
}

std::vector<uint8_t> png(int w, int h, uint32_t argb)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // cairo takes each component in 0..1, unpacked here from 0xAARRGGBB.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_rectangle(cr, 0, 0, w / 2.0, h); // the right half stays transparent
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* o = static_cast<std::vector<uint8_t>*>(closure);
            o->insert(o->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// A JPEG of one colour.
std::vector<uint8_t> jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // Every row has the same colour, so a single buffer is handed to libjpeg for each scanline.
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[3 * x] = r;
        row[3 * x + 1] = g;
        row[3 * x + 2] = b;
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(PageCanvasTest, PicturesAreDrawnAtTheirRectangle)
{
    // 0xFF0000FF is opaque blue in this ARGB packing, filling the left half of a 20 x 10 image.
    const auto picture = Picture::decode(png(20, 10, 0xFF0000FF));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 20);
    EXPECT_EQ(picture->format(), Picture::Format::Png);
    PageCanvas page(100, 100, 600);
    page.fillRect({0, 0, 100, 100}, 0x00FF00);
    page.picture({20, 20, 80, 50}, *picture);
    const Rendered r(page.finish(), 100, 100);
    // The picture is stretched to 60 x 30 points, so its opaque half covers x = 20 to 50 and its
    // transparent half covers x = 50 to 80.
    EXPECT_EQ(r.at(30, 35), 0x0000FFu); // the opaque half
    EXPECT_EQ(r.at(70, 35), 0x00FF00u); // the transparent half shows what lies below
    EXPECT_EQ(r.at(30, 60), 0x00FF00u);

    // JPEG data goes onto the page as it is.
    const auto photo = Picture::decode(jpeg(32, 16, 255, 0, 0));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->format(), Picture::Format::Jpeg);
    EXPECT_EQ(photo->width(), 32);
    PageCanvas withPhoto(100, 100, 300);
    withPhoto.picture({10, 10, 60, 40}, *photo);
    const Rendered r3(withPhoto.finish(), 100, 100);
    // JPEG compression is lossy, so red is checked within a margin: red above 0xF0, and green and
    // blue together below 0x1010.
    EXPECT_GT((r3.at(35, 25) >> 16) & 0xFF, 0xF0u);
    EXPECT_LT(r3.at(35, 25) & 0xFFFF, 0x1010u);
    EXPECT_EQ(r3.at(70, 25), 0xFFFFFFu);

    // A metafile picture is drawn too.
    PageCanvas inner(50, 50, 96);
    // A fully black 50-point page at 96 dpi becomes the picture; Picture::decode plays it to PNG,
    // and it is drawn over the lower-right quarter of the outer page.
    inner.fillRect({0, 0, 50, 50}, 0x000000);
    const auto emfPicture = Picture::decode(inner.finish());
    ASSERT_TRUE(emfPicture);
    PageCanvas outer(100, 100, 600);
    outer.picture({50, 50, 100, 100}, *emfPicture);
    const Rendered r2(outer.finish(), 100, 100);
    EXPECT_EQ(r2.at(75, 75), 0x000000u);
    EXPECT_EQ(r2.at(25, 25), 0xFFFFFFu);
}

TEST(PageCanvasTest, DataThatIsNoPictureDecodesToNothing)
{
    std::vector<uint8_t> huge = png(4, 4, 0xFF000000);
    // Setting the width's top byte to 0x7F makes the product with a height of 4 far exceed
    // kMaxPixels.
    huge[16] = 0x7F; // a width of two billion pixels
    const std::vector<uint8_t> jpegWithoutFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};
    // The last entry only starts like the PNG signature, so it falls through to the metafile test
    // and is refused for being under 44 bytes; the JPEG entry's only segment is skipped and the
    // buffer ends with no frame.
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, huge, jpegWithoutFrame,
                              std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 0, 0, 0}})
        EXPECT_FALSE(Picture::decode(bytes));
}

} // namespace
} // namespace corvane::office::print

// LeakSanitizer reads this hook for its default suppressions; leaks whose stacks pass through
// libfontconfig are not reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
