// Watermarks: the appearance's size, placement, pictures, placeholders and how it is written.

#include <cmath>
#include <fstream>

#include <cairo.h>
#include <jpeglib.h>

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Watermarks = PdfTest;

// Makes a text watermark placed with an identity transform and sizes it with ApplyAppearanceInfo.
// The tests below rely on the resulting rectangle having its lower-left corner at (0, 0).
CPDFWatermarkAnnotation* textMark(CPDFDocument& doc, const std::u16string& text, double size = 20,
                                  double rotation = 0)
{
    auto* mark = new (&doc, nullptr) CPDFWatermarkAnnotation(CRectF(0, 0, 0, 0), 1);
    CPDFWatermarkPosition position;
    Matrix identity;
    position.transform = &identity;
    mark->SetPosition(position);
    mark->appearance.kind = pdfWatermarkText;
    mark->appearance.text = text;
    mark->appearance.fontSize = size;
    mark->appearance.rotation = rotation;
    mark->ApplyAppearanceInfo(1);
    return mark;
}

// Moves the rectangle's lower-left corner to (x, y), keeping its size.
void moveTo(CPDFWatermarkAnnotation* mark, double x, double y)
{
    // This rectangle type keeps top above bottom. Moving (0, 0, w, h) to (153, 237.6) gives right
    // 153 + w and top 237.6 + h.
    CRectF r = mark->get_Rect();
    r.right += x - r.left;
    r.top += y - r.bottom;
    r.left = x;
    r.bottom = y;
    mark->set_Rect(r);
}

TEST_F(Watermarks, RectangleTakesTheSizeOfTheTurnedAppearance)
{
    CPDFDocument doc;
    // At 20 points the twelve letters must be over 100 points wide, and one line between 15 and 30
    // points tall.
    const CRectF flat = textMark(doc, u"CONFIDENTIAL")->get_Rect();
    EXPECT_EQ(flat.left, 0);
    EXPECT_EQ(flat.bottom, 0);
    EXPECT_GT(flat.Width(), 100);
    EXPECT_GT(flat.Height(), 15);
    EXPECT_LT(flat.Height(), 30);

    const CRectF big = textMark(doc, u"CONFIDENTIAL", 40)->get_Rect();
    // Doubling the font size doubles the width, to within half a point.
    EXPECT_NEAR(big.Width(), 2 * flat.Width(), 0.5);
    const CRectF upright = textMark(doc, u"CONFIDENTIAL", 20, 90)->get_Rect();
    // A quarter turn swaps the width and height of the flat rectangle.
    EXPECT_NEAR(upright.Width(), flat.Height(), 0.01);
    EXPECT_NEAR(upright.Height(), flat.Width(), 0.01);
    const CRectF diagonal = textMark(doc, u"CONFIDENTIAL", 20, 45)->get_Rect();
    // At 45° the bounding box of a w × h box is (w + h)·cos 45° across, which is (w + h)/√2.
    EXPECT_NEAR(diagonal.Width(), (flat.Width() + flat.Height()) / std::sqrt(2.0), 0.01);
    const CRectF twoLines = textMark(doc, u"CONFIDENTIAL\nCOPY")->get_Rect();
    // A second line doubles the height; the measured width is still that of the longer line.
    EXPECT_NEAR(twoLines.Height(), 2 * flat.Height(), 0.01);

    // Bold and italic faces are measured as themselves.
    auto* bold = textMark(doc, u"CONFIDENTIAL");
    bold->appearance.bold = true;
    // Changing the appearance takes effect only when ApplyAppearanceInfo is called again, which
    // measures the rectangle anew.
    bold->ApplyAppearanceInfo(1);
    EXPECT_GT(bold->get_Rect().Width(), flat.Width());
    // Empty text measures zero wide.
    EXPECT_EQ(textMark(doc, u"")->get_Rect().Width(), 0);
}

TEST_F(Watermarks, WrittenWithAppearancePlacementAndTransparency)
{
    CPDFDocument doc;
    addPages(doc, 2);
    // The mark goes only on the second page, with print-only set for the document's watermarks.
    auto* mark = textMark(doc, u"DRAFT", 48, 30);
    mark->appearance.transparency = 0.6;
    mark->appearance.color = 0x000000FF;
    const CRectF r = mark->get_Rect();
    moveTo(mark, 153, 237.6);
    doc.GetPage(1)->InsertAnnotation(mark);
    doc.GetWatermarkInfo()->printOnly = 1;

    auto pdf = saveAndOpen(doc);
    // The first page got no watermark, so none is written there.
    EXPECT_TRUE(annotation(*pdf, 0, "/Watermark").isNull());
    QPDFObjectHandle a = annotation(*pdf, 1, "/Watermark");
    ASSERT_TRUE(a.isDictionary());
    const std::vector<double> rect = numbers(a.getKey("/Rect"));
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_NEAR(rect[0], 153, 0.01);
    EXPECT_NEAR(rect[1], 237.6, 0.01);
    EXPECT_NEAR(rect[2] - rect[0], r.Width(), 0.01);
    EXPECT_NEAR(rect[3] - rect[1], r.Height(), 0.01);
    EXPECT_TRUE(a.getKey("/FixedPrint").getKey("/Type").isNameAndEquals("/FixedPrint"));
    // Flag value 4 is the PDF Print bit and 32 is NoView. Together they mean the mark is printed
    // but not shown on screen.
    const long long flags = a.getKey("/F").getIntValue();
    EXPECT_TRUE(flags & 4);   // printed
    EXPECT_TRUE(flags & 32);  // print only
    QPDFObjectHandle form = a.getKey("/AP").getKey("/N");
    ASSERT_TRUE(form.isStream());
    const std::vector<double> bbox = numbers(form.getDict().getKey("/BBox"));
    // The appearance form's bounding box has the rectangle's size, so the form fills the
    // annotation without scaling.
    EXPECT_NEAR(bbox[2] - bbox[0], r.Width(), 0.01);
    EXPECT_NEAR(bbox[3] - bbox[1], r.Height(), 0.01);
    // The transparency reaches the file as the form's constant alpha of 0.4.
    bool alpha = false;
    QPDFObjectHandle states = form.getDict().getKey("/Resources").getKey("/ExtGState");
    for (const std::string& key : states.getKeys())
        alpha |= std::abs(states.getKey(key).getKey("/ca").getNumericValue() - 0.4) < 0.01;
    EXPECT_TRUE(alpha);
}

TEST_F(Watermarks, PlaceholdersAreReplacedWhenSaved)
{
    // Three documents: placeholders replaced, the same text typed out, placeholders kept.
    auto widthOf = [&](const std::u16string& text, bool substitute, const std::string& name) {
        CPDFDocument doc;
        addPages(doc, 3);
        CPDFWatermarkInfo* info = doc.GetWatermarkInfo();
        info->substitute = substitute;
        info->titlePlaceholder = u"<title>";
        info->pagesPlaceholder = u"<pages>";
        info->userPlaceholder = u"<user>";
        info->author = u"Ann";
        info->title = u"Short";
        auto* mark = textMark(doc, text);
        // Measured while the title is still "Short".
        const double before = mark->get_Rect().Width();
        // The title changes after the rectangle was made: the saved rectangle follows.
        info->title = u"A much longer title";
        doc.GetPage(0)->InsertAnnotation(mark);
        auto pdf = saveAndOpen(doc, "", name);
        const std::vector<double> r = numbers(annotation(*pdf, 0, "/Watermark").getKey("/Rect"));
        // The mark was never moved, so the saved rectangle still starts at x = 0.
        EXPECT_EQ(r[0], 0);
        return std::make_pair(before, r[2] - r[0]);
    };
    const auto replaced = widthOf(u"<title> by <user>, <pages> pages", true, "a.pdf");
    const auto typed = widthOf(u"A much longer title by Ann, 3 pages", true, "b.pdf");
    const auto kept = widthOf(u"<title> by <user>, <pages> pages", false, "c.pdf");
    // With substitution, the title is read when the file is saved, the user placeholder takes the
    // author "Ann", and the pages placeholder takes the page count 3. The result is as wide as the
    // same words typed out.
    EXPECT_NEAR(replaced.second, typed.second, 0.01);
    // The saved rectangle widened after the longer title was set.
    EXPECT_LT(replaced.first, replaced.second);
    // Without substitution, the placeholders stay in the text as written, so the width differs.
    EXPECT_NE(kept.second, replaced.second);
}

// Writes an 8 × 4 bitmap of all-zero pixels. Each row is rounded up to whole 32-bit words: 24 bits
// give 24 bytes, 8 bits give 8 bytes and 32 bits give 32 bytes. The 54-byte header is the 14-byte
// file header plus the 40-byte info header, and an 8-bit image adds a 256-entry palette.
void writeBmp(const std::string& path, int bits)
{
    const int w = 8, h = 4;
    const int stride = ((w * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? 256 * 4 : 0;
    std::string b(54 + palette + stride * h, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // The file size, the pixel-data offset, the info-header size, the width, the height, one plane
    // and the bit count, each stored little-endian. The height is positive, which in BMP means the
    // rows are stored bottom-up.
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54 + palette, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    for (int i = 0; i < palette / 4; ++i)
        put(54 + i * 4, i * 0x010101u, 4);
    std::ofstream(path, std::ios::binary) << b;
}

// Writes a 40 × 20 JPEG. Every row repeats the same samples, all of value 200, so the image is a
// flat grey.
void writeJpeg(const std::string& path)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, f);
    info.image_width = 40;
    info.image_height = 20;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(40 * 3, 200);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

TEST_F(Watermarks, PicturesOfEachFormatAreShown)
{
    // A 64 × 32 PNG; a freshly created cairo surface is fully transparent.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_surface_write_to_png(s, (dir / "stamp.png").c_str());
    cairo_surface_destroy(s);
    writeJpeg((dir / "photo.jpg").string());
    writeBmp((dir / "true.bmp").string(), 24);
    writeBmp((dir / "grey.bmp").string(), 8);
    writeBmp((dir / "bits.bmp").string(), 32);
    dir.write("broken.png", "\x89PNG\r\n\x1a\nnot really");
    dir.write("short.bmp", "BM\x10\0\0\0");
    dir.write("broken.jpg", "\xFF\xD8\xFF\xE0 truncated");
    // A bitmap header that claims far more pixels than the file holds.
    std::string huge(54, '\0');
    huge[0] = 'B', huge[1] = 'M', huge[10] = 54, huge[14] = 40, huge[26] = 1, huge[28] = 24;
    huge[19] = huge[23] = 0x70; // 28672 × 28672
    dir.write("huge.bmp", huge);

    CPDFDocument doc;
    // Relative picture paths are looked up in this folder.
    doc.SetStorage(pdfStorageStamps, u16(dir.path().string()));
    addPages(doc, 1);
    struct Case {
        std::string file;
        double width, height; // points, at 96 pixels per inch; 0: nothing to show
    } cases[] = {{"stamp.png", 48, 24}, {"photo.jpg", 30, 15}, {"true.bmp", 6, 3},
                 {"grey.bmp", 6, 3},    {"bits.bmp", 6, 3},    {"broken.png", 0, 0},
                 {"missing.png", 0, 0}, {"short.bmp", 0, 0},   {"broken.jpg", 0, 0},
                 {"huge.bmp", 0, 0},    {"/dev/zero", 0, 0},   {".", 0, 0}};
    // Picture sizes are the pixel size × 0.75, i.e. 72/96. The 64 × 32 PNG gives 48 × 24 points,
    // the 40 × 20 JPEG 30 × 15, and the 8 × 4 bitmaps 6 × 3. Unreadable, missing, oversized and
    // non-file paths give a zero rectangle.
    for (const Case& c : cases) {
        auto* mark = new (&doc, nullptr) CPDFWatermarkAnnotation(CRectF(0, 0, 0, 0), 0);
        mark->appearance.picturePath = u16(c.file); // relative: from the stamps storage
        mark->ApplyAppearanceInfo(1);
        EXPECT_NEAR(mark->get_Rect().Width(), c.width, 1e-9) << c.file;
        EXPECT_NEAR(mark->get_Rect().Height(), c.height, 1e-9) << c.file;
        doc.GetPage(0)->InsertAnnotation(mark);
    }
    auto pdf = saveAndOpen(doc);
    // One annotation per readable picture; the JPEG keeps its own encoding.
    EXPECT_TRUE(annotation(*pdf, 0, "/Watermark", 4).isDictionary());
    EXPECT_TRUE(annotation(*pdf, 0, "/Watermark", 5).isNull());
    bool jpeg = false;
    for (QPDFObjectHandle o : pdf->getAllObjects())
        jpeg |= o.isStream() && o.getDict().getKey("/Filter").isNameAndEquals("/DCTDecode");
    EXPECT_TRUE(jpeg);
}

} // namespace
} // namespace pdf::test
