// The host window's pages: a Word document, a workbook and a presentation drawn as they print,
// one image per printed page, in the page's proportions, with something drawn on each.

#include "CORVANE/converters/tests/OfficeFixtures.h"
#include "outside/office/window/PageImages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace corvane;
using office::DocumentKind;

namespace {

bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

} // namespace

TEST(PageImages, EveryPrintedPageOfEachKindBecomesAnImage) {
    test::TempDir dir;
    converters::testing::LinkDeck().save(dir / "deck.pptx");
    converters::testing::LargeWorkbook(2, 5).save(dir / "book.xlsx");
    const struct {
        DocumentKind kind;
        std::filesystem::path file;
        size_t pages;
        bool landscape;
    } cases[] = {
        {DocumentKind::Word, CORVANE_REPORT_DOCX, 2, false},
        {DocumentKind::Excel, dir / "book.xlsx", 2, false},
        {DocumentKind::PowerPoint, dir / "deck.pptx", 3, true}, // 720 x 540 points
    };
    for (const auto& c : cases) {
        const auto pages = office::window::RenderPages(c.kind, c.file, 0.5);
        ASSERT_EQ(pages.size(), c.pages) << c.file;
        for (const QImage& page : pages) {
            EXPECT_EQ(page.width() > page.height(), c.landscape) << c.file;
            EXPECT_TRUE(HasInk(page)) << c.file;
        }
    }
}
