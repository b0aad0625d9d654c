// What a viewer shows: the saved file rendered with pdftoppm, its pixels looked at where the
// library drew watermarks, note icons and field appearances.

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Rendering = PdfTest;

TEST_F(Rendering, ViewersShowWatermarksNotesAndFields)
{
    CPDFDocument doc;
    addPages(doc, 1);
    CPDFPage* page = doc.GetPage(0);

    // A pure blue watermark, turned upright, at (400, 100); the page has no blue of its own there.
    auto* mark = new (&doc, nullptr) CPDFWatermarkAnnotation(CRectF(0, 0, 0, 0), 1);
    mark->appearance.text = u"MMMMM";
    mark->appearance.fontSize = 40;
    mark->appearance.bold = true;
    mark->appearance.color = 0x00FF0000;
    mark->appearance.rotation = 90;
    mark->ApplyAppearanceInfo(1);
    const CRectF m = mark->get_Rect();
    mark->set_Rect(CRectF(400, 400 + m.Width(), 100 + m.Height(), 100));
    page->InsertAnnotation(mark);

    auto* note = new (&doc, nullptr) CPDFTextAnnotation(CRectF(500, 560, 700, 640));
    note->set_Name(u"Comment");
    note->set_Color(0x0000FF00); // green
    page->InsertAnnotation(note);

    CPDFControl* check = page->InsertControl(u"Ticked", pdfCheckBox);
    check->SetRect(CRectF(100, 120, 520, 500), 0);
    check->SetState(1);
    CPDFControl* unticked = page->InsertControl(u"Unticked", pdfCheckBox);
    unticked->SetRect(CRectF(140, 160, 520, 500), 0);
    auto* edit = static_cast<CPDFEditBox*>(page->InsertControl(u"Name", pdfEditBox));
    edit->SetValue(u"WWWWWWWW");
    edit->SetRect(CRectF(100, 300, 480, 460), 0);

    saveAndOpen(doc);
    const Image image = renderPage(outPath(), (dir / "page").string());
    if (image.rgb.empty())
        GTEST_SKIP() << "pdftoppm is not available";
    ASSERT_EQ(image.width, 612);

    auto blue = [](const unsigned char* p) { return p[2] > 200 && p[0] < 80 && p[1] < 80; };
    auto green = [](const unsigned char* p) { return p[1] > 200 && p[0] < 80 && p[2] < 80; };
    auto dark = [](const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; };
    // The upright watermark fills its tall, narrow rectangle and nothing beside it.
    EXPECT_GT(m.Height(), m.Width());
    EXPECT_GT(image.count(400, 100, 400 + m.Width(), 100 + m.Height(), blue), 200);
    EXPECT_EQ(image.count(400 + m.Width() + 2, 100, 600, 100 + m.Height(), blue), 0);
    // The note's icon sits at the rectangle's top-left corner.
    EXPECT_GT(image.count(500, 680, 520, 700, green), 50);
    EXPECT_EQ(image.count(522, 600, 560, 700, green), 0);
    // The ticked box shows a mark inside its frame; the other one only its frame.
    EXPECT_GT(image.count(103, 503, 117, 517, dark), 10);
    EXPECT_EQ(image.count(143, 503, 157, 517, dark), 0);
    // The edit box shows its text.
    EXPECT_GT(image.count(103, 462, 297, 478, dark), 50);
}

} // namespace
} // namespace pdf::test
