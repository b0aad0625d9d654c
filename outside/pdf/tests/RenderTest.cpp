// What a viewer shows: the saved file rendered with pdftoppm, its pixels looked at where the
// library drew watermarks, note icons and field appearances.

#include <cstdio>
#include <fstream>
#include <iterator>

#include <spawn.h>
#include <sys/wait.h>

#include "outside/pdf/tests/PdfTest.h"

extern char** environ;

namespace pdf::test {
namespace {

struct Image {
    int width = 0, height = 0;
    std::string rgb;

    // The pixel at (x, y) in page points from the lower-left corner (rendered at 72 dpi).
    const unsigned char* at(double x, double y) const
    {
        const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (py * width + px) * 3;
    }
    // Pixels in the box (page points) for which `test` holds.
    template <class Test> int count(double l, double b, double r, double t, Test test) const
    {
        int n = 0;
        for (double y = b; y < t; ++y)
            for (double x = l; x < r; ++x)
                n += test(at(x, y));
        return n;
    }
};

// Renders page 1 at 72 dpi; an empty image when pdftoppm is not there or fails.
Image render(const std::string& pdfPath, const std::string& prefix)
{
    std::vector<std::string> args = {"pdftoppm", "-r", "72", "-f", "1", "-l", "1",
                                     "-singlefile", pdfPath, prefix};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    Image image;
    int max = 0;
    if (!(in >> magic >> image.width >> image.height >> max) || magic != "P6")
        return {};
    in.get();
    image.rgb.assign(std::istreambuf_iterator<char>(in), {});
    if (image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return {};
    return image;
}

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
    const Image image = render(outPath(), (dir / "page").string());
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
