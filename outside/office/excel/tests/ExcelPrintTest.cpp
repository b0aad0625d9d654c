// Printing through the Excel host, checked against what its automation reports: the page model a
// converter builds from HPageBreaks, VPageBreaks, the margins and the print order finds every
// hyperlink, commented cell and control on the printed page where it is drawn.

#include <cmath>

#include <gtest/gtest.h>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/excel/ExcelHost.h"
#include "outside/office/excel/tests/ExcelFixture.h"
#include "outside/office/testing/PrintedPages.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office::excel {
namespace {

using namespace test;
using testing::PrintedPage;

// The converter's page model of one worksheet, built from what the host reports.
struct PageModel {
    std::vector<double> rows, columns; // break positions in sheet points
    double left = 0, top = 0;
    bool downThenOver = true;

    explicit PageModel(const com::Variant& sheet)
    {
        const com::Variant h = get(sheet, u"HPageBreaks"), v = get(sheet, u"VPageBreaks");
        for (int i = 1; i <= get(h, u"Count").ToI4(); ++i)
            rows.push_back(get(get(get(h, u"Item", {com::Variant(int32_t(i))}), u"Location"), u"Top").ToR8());
        for (int i = 1; i <= get(v, u"Count").ToI4(); ++i)
            columns.push_back(get(get(get(v, u"Item", {com::Variant(int32_t(i))}), u"Location"), u"Left").ToR8());
        const com::Variant setup = get(sheet, u"PageSetup");
        left = get(setup, u"LeftMargin").ToR8();
        top = get(setup, u"TopMargin").ToR8();
        downThenOver = get(setup, u"Order").ToI4() == 1;
    }

    struct Point {
        int page;
        double x, y;
    };
    Point map(double x, double y) const
    {
        size_t r = 0, c = 0;
        while (r < rows.size() && y >= rows[r]) ++r;
        while (c < columns.size() && x >= columns[c]) ++c;
        double py = y - (r > 0 ? rows[r - 1] : 0) + top;
        double px = x - (c > 0 ? columns[c - 1] : 0) + left;
        const int page = downThenOver ? int(c * (rows.size() + 1) + r + 1) : int(r * (columns.size() + 1) + c + 1);
        return {page, px * 64.0 / 61.0, py * 187.0 / 192.0};
    }
    size_t pages() const { return (rows.size() + 1) * (columns.size() + 1); }
};

struct ExcelPrintTest : ::testing::Test {
    testing::TestPrinter printer;
    corvane::test::TempDir dir;
    com::Variant app{createExcelApplication()};
    com::Variant book, sheet;

    void SetUp() override
    {
        fixtureWorkbook().save(dir / "fixture.xlsx");
        book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                               {{u"FileName", com::Variant((dir / "fixture.xlsx").u16string())}});
        sheet = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(1))});
        put(get(sheet, u"PageSetup"), u"CenterHorizontally", com::Variant::Bool(false)); // as the importer does
    }
    std::vector<PrintedPage> printSheet()
    {
        com::CallMethod(sheet.dispatch(), u"PrintOut", {},
                        {{u"ActivePrinter", com::Variant(printer.name())}, {u"Copies", com::Variant(int32_t(1))},
                         {u"PrintToFile", com::Variant(int32_t(0))}, {u"Preview", com::Variant(int32_t(0))}});
        auto jobs = printer.jobs();
        return jobs.empty() ? std::vector<PrintedPage>() : jobs.back();
    }
    double number(const com::Variant& object, const char16_t* name) { return get(object, name).ToR8(); }
};

// `text` printed on page `page` (1-based) starting inside the rectangle.
void expectPrintedInside(const std::vector<PrintedPage>& pages, int page, const std::u16string& text, double l, double t,
                         double r, double b)
{
    ASSERT_GE(page, 1);
    ASSERT_LE(size_t(page), pages.size()) << std::string(text.begin(), text.end());
    // The same text may print elsewhere too (a list's source cells): one run must be inside.
    bool found = false, inside = false;
    for (const testing::PrintedRun& run : pages[size_t(page - 1)].runs) {
        if (run.text.find(text) == std::u16string::npos) continue;
        found = true;
        inside = inside || (run.x >= l - 0.5 && run.x <= r + 0.5 && run.baseline >= t - 0.5 && run.baseline <= b + 0.5);
    }
    EXPECT_TRUE(found) << "not on page " << page << ": " << std::string(text.begin(), text.end());
    EXPECT_TRUE(inside) << "not inside (" << l << ", " << t << ", " << r << ", " << b << ") on page " << page;
}

TEST_F(ExcelPrintTest, EveryReportedPositionIsWhereThePrintedPageDrawsIt)
{
    const PageModel model(sheet);
    const auto pages = printSheet();
    ASSERT_EQ(pages.size(), model.pages());
    EXPECT_EQ(pages.size(), 6u);

    // Hyperlinks: the cell's rectangle, mapped, holds the cell's printed text.
    const com::Variant links = get(sheet, u"Hyperlinks");
    for (int i = 1; i <= get(links, u"Count").ToI4(); ++i) {
        const com::Variant range = get(get(links, u"Item", {com::Variant(int32_t(i))}), u"Range");
        const double l = number(range, u"Left"), t = number(range, u"Top") + 0.01;
        const auto a = model.map(l, t), b = model.map(l + number(range, u"Width"), t + number(range, u"Height"));
        SCOPED_TRACE(i);
        expectPrintedInside(pages, a.page, get(range, u"Text").bstr(), a.x, a.y, a.page == b.page ? b.x : 1e9,
                            a.page == b.page ? b.y : 1e9);
    }

    // The commented cell: its top-right corner maps onto the page that prints its text.
    const com::Variant cell = get(get(get(sheet, u"Comments"), u"Item", {com::Variant(int32_t(1))}), u"Parent");
    const auto corner = model.map(number(cell, u"Left") + number(cell, u"Width") - 0.1, number(cell, u"Top") + 0.1);
    const auto origin = model.map(number(cell, u"Left"), number(cell, u"Top"));
    expectPrintedInside(pages, corner.page, u"Total", origin.x, origin.y, corner.x, corner.y + number(cell, u"Height"));

    // Controls that print: the caption (or the chosen item) inside the mapped rectangle.
    const struct {
        const char16_t* collection;
        std::u16string text;
    } controls[] = {{u"CheckBoxes", u"Approved"}, {u"OptionButtons", u"Option one"}, {u"GroupBoxes", u"Choice"},
                    {u"DropDowns", u"Green"},     {u"ListBoxes", u"Red"}};
    for (const auto& c : controls) {
        const com::Variant control = get(get(sheet, c.collection), u"Item", {com::Variant(int32_t(1))});
        const double l = number(control, u"Left"), t = number(control, u"Top");
        const auto a = model.map(l, t), b = model.map(l + number(control, u"Width"), t + number(control, u"Height"));
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        ASSERT_EQ(a.page, b.page);
        expectPrintedInside(pages, a.page, c.text, a.x, a.y, b.x, b.y);
    }
    // Buttons do not print; the header and footer do.
    for (const PrintedPage& p : pages)
        EXPECT_EQ(p.find(u"Run report"), nullptr);
    EXPECT_NE(pages[0].find(u"Page 1 of 6"), nullptr);
    EXPECT_NE(pages[5].find(u"Sheet1"), nullptr);

    // The far corner of the used range lands on the last page of the over-then-down order.
    const com::Variant far = get(sheet, u"Range", {com::Variant(u"M100")});
    const auto m = model.map(number(far, u"Left") + 1, number(far, u"Top") + 1);
    EXPECT_EQ(m.page, 6);
    ASSERT_NE(pages[5].find(u"7"), nullptr);
}

TEST_F(ExcelPrintTest, TheMarkerTextBoxAndHiddenControls)
{
    // As the importer places its job marker and hides the controls that become form fields.
    const std::u16string marker = u"$#{6B29FC40-CA47-1067-B31D-00DD010662DA}#$";
    const com::Variant shape = call(get(sheet, u"Shapes"), u"AddTextbox",
                                    {com::Variant(int32_t(1)), com::Variant(0.0), com::Variant(0.0), com::Variant(1.0), com::Variant(1.0)});
    const com::Variant frame = get(shape, u"TextFrame");
    put(frame, u"AutoSize", com::Variant(int32_t(1)));
    const com::Variant characters = call(frame, u"Characters");
    put(get(characters, u"Font"), u"Size", com::Variant(1.0));
    put(get(characters, u"Font"), u"ColorIndex", com::Variant(int32_t(2)));
    put(characters, u"Text", com::Variant(marker));
    put(shape, u"Height", com::Variant(1.0));
    put(frame, u"AutoMargins", com::Variant(int32_t(0)));
    for (const char16_t* margin : {u"MarginLeft", u"MarginRight", u"MarginTop", u"MarginBottom"})
        put(frame, margin, com::Variant(0.0));
    put(get(shape, u"Fill"), u"Visible", com::Variant(int32_t(0)));
    put(get(shape, u"Line"), u"Visible", com::Variant(int32_t(0)));
    put(get(get(sheet, u"CheckBoxes"), u"Item", {com::Variant(int32_t(1))}), u"Visible", com::Variant::Bool(false));

    printSheet();
    const auto files = printer.jobFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::u16string firstPage = emf::pageText(emf::Metafile::fromBuffer(files[0][0]));
    EXPECT_NE(firstPage.find(marker), std::u16string::npos);
    const auto pages = printer.jobs()[0];
    for (const PrintedPage& p : pages)
        EXPECT_EQ(p.find(u"Approved"), nullptr);
    const testing::PrintedRun* run = pages[0].find(marker);
    ASSERT_NE(run, nullptr);
    EXPECT_NEAR(run->height, 1 * 187.0 / 192.0, 0.2);

    call(shape, u"Delete");
    EXPECT_EQ(get(get(sheet, u"Shapes"), u"Count").ToI4(), 0);
}

TEST_F(ExcelPrintTest, TheWholeWorkbookAndPrinterErrors)
{
    com::CallMethod(book.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}});
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 7u);
    EXPECT_NE(jobs[0][6].find(u"Destination"), nullptr);

    EXPECT_EQ(errorOf([&] {
                  com::CallMethod(sheet.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(u"Nobody's Printer")}});
              }),
              kExcelError);
    // Printing with the application's printer.
    put(app, u"ActivePrinter", com::Variant(printer.name()));
    call(sheet, u"PrintOut");
    EXPECT_EQ(printer.jobs().size(), 2u);
}

TEST(ExcelCorpusTest, RealWorkbooksOpenAndPrint)
{
    const auto corpus = corvane::test::corpusDir();
    if (corpus.empty() || !std::filesystem::exists(corpus / "office/excel"))
        GTEST_SKIP() << "the Office corpus (../shared/corpus/office) is not present";
    testing::TestPrinter printer;
    const com::Variant app(createExcelApplication());
    put(app, u"ActivePrinter", com::Variant(printer.name()));
    int printed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "office/excel")) {
        const std::string name = entry.path().filename().string();
        if (name.find("null_archive") != std::string::npos || name.find("issue252") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        const std::u16string password = name.find("encrypt") != std::string::npos ? u"password" : u"x";
        const com::Variant book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                                                  {{u"FileName", com::Variant(entry.path().u16string())},
                                                   {u"Password", com::Variant(password)}});
        call(book, u"PrintOut");
        call(book, u"Close", {com::Variant(int32_t(0))});
        ++printed;
    }
    EXPECT_GE(printed, 14);
    for (const auto& job : printer.jobs())
        EXPECT_FALSE(job.empty());
}

} // namespace
} // namespace corvane::office::excel
