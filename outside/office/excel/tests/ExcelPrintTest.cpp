// Printing through the Excel host, checked against what its automation reports: the page model a
// converter builds from HPageBreaks, VPageBreaks, the margins and the print order finds every
// hyperlink, commented cell and control on the printed page where it is drawn.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/excel/ExcelHost.h"
#include "outside/office/excel/tests/ExcelFixture.h"
#include "outside/office/testing/PrintedPages.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/emf/RecordTypes.h"
#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office::excel {
namespace {

using namespace test;
using testing::PrintedPage;

// The converter's page model of one worksheet, built from what the host reports.
struct PageModel {
    // Break positions in the order the host lists them; map counts the breaks at or before a point
    // by scanning from the front, which finds the right band only if the positions ascend.
    std::vector<double> rows, columns; // break positions in sheet points
    // The top and left page margins, added to every mapped point.
    double left = 0, top = 0;
    // True when PageSetup.Order reports 1; the fixture's pageOrder="overThenDown" makes it false
    // for sheet 1.
    bool downThenOver = true;

    // Reads everything at construction through late-bound calls: each break's Location range gives
    // its Top or Left, with collection items indexed from 1 to Count.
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
    // Finds the page band by counting breaks at or before the point, takes the offset from that
    // band's starting break, adds the margin, numbers the page in print order and scales x and y
    // by fixed factors. Example: rows {300}, no columns and a top margin of 72 map y = 350 to r =
    // 1, py = 50 + 72 = 122, page 0 * 2 + 1 + 1 = 2.
    Point map(double x, double y) const
    {
        size_t r = 0, c = 0;
        while (r < rows.size() && y >= rows[r]) ++r;
        while (c < columns.size() && x >= columns[c]) ++c;
        double py = y - (r > 0 ? rows[r - 1] : 0) + top;
        double px = x - (c > 0 ? columns[c - 1] : 0) + left;
        // Down then over numbers all row bands of one column band first. With 2 row breaks and 1
        // column break, band r = 1, c = 1 is page 1 * 3 + 1 + 1 = 5 in that order, and 1 * 2 + 1 +
        // 1 = 4 over then down.
        const int page = downThenOver ? int(c * (rows.size() + 1) + r + 1) : int(r * (columns.size() + 1) + c + 1);
        // The same x and y factors recur in the expected glyph height and picture ratio below.
        return {page, px * 64.0 / 61.0, py * 187.0 / 192.0};
    }
    // One page per pair of row and column bands, counted whether or not anything prints on it.
    size_t pages() const { return (rows.size() + 1) * (columns.size() + 1); }
};

// Each test saves the fixture, opens it in a host created when the fixture is constructed (before
// SetUp) and takes sheet 1; printer collects the jobs sent to it.
struct ExcelPrintTest : ::testing::Test {
    testing::TestPrinter printer;
    corvane::test::TempDir dir;
    com::Variant app{createExcelApplication()};
    com::Variant book, sheet;

    void SetUp() override
    {
        fixtureWorkbook().save(dir / "fixture.xlsx");
        // Open takes the path as the named argument FileName.
        book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                               {{u"FileName", com::Variant((dir / "fixture.xlsx").u16string())}});
        sheet = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(1))});
        // The fixture centres horizontally; turning that off leaves the left margin, which
        // PageModel adds, as the only horizontal offset.
        put(get(sheet, u"PageSetup"), u"CenterHorizontally", com::Variant::Bool(false)); // as the importer does
    }
    // Prints sheet 1 to the test printer and returns the pages of the newest job, or an empty
    // vector when no job arrived.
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
    // An ASSERT failure here returns only from this helper; the calling test goes on.
    ASSERT_GE(page, 1);
    ASSERT_LE(size_t(page), pages.size()) << std::string(text.begin(), text.end());
    // The same text may print elsewhere too (a list's source cells): one run must be inside.
    bool found = false, inside = false;
    // Text matches by substring, so a run holding more text still counts. Only the run's start x
    // and baseline must lie in the box, with half a point of slack.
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
    // The model's band count must agree with what actually printed before any mapping is trusted.
    ASSERT_EQ(pages.size(), model.pages());
    EXPECT_EQ(pages.size(), 6u);

    // Hyperlinks: the cell's rectangle, mapped, holds the cell's printed text.
    const com::Variant links = get(sheet, u"Hyperlinks");
    for (int i = 1; i <= get(links, u"Count").ToI4(); ++i) {
        const com::Variant range = get(get(links, u"Item", {com::Variant(int32_t(i))}), u"Range");
        const double l = number(range, u"Left"), t = number(range, u"Top") + 0.01;
        const auto a = model.map(l, t), b = model.map(l + number(range, u"Width"), t + number(range, u"Height"));
        SCOPED_TRACE(i);
        // When the far corner maps to another page, the box is left open to the right and below
        // (1e9), so only the top-left bound is checked.
        expectPrintedInside(pages, a.page, get(range, u"Text").bstr(), a.x, a.y, a.page == b.page ? b.x : 1e9,
                            a.page == b.page ? b.y : 1e9);
    }

    // The commented cell: its top-right corner maps onto the page that prints its text.
    const com::Variant cell = get(get(get(sheet, u"Comments"), u"Item", {com::Variant(int32_t(1))}), u"Parent");
    // The corner is nudged 0.1 inside the cell so that it maps to the cell's own band. The box's
    // bottom is the mapped corner y plus the cell's unscaled height.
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
        // Each control must fit on one page for its rectangle to be checked.
        ASSERT_EQ(a.page, b.page);
        expectPrintedInside(pages, a.page, c.text, a.x, a.y, b.x, b.y);
    }
    // Buttons do not print; the header and footer do.
    for (const PrintedPage& p : pages)
        EXPECT_EQ(p.find(u"Run report"), nullptr);
    // The header "Page &P of &N" prints "Page 1 of 6" on the first page; the footer &A prints the
    // sheet name on the last.
    EXPECT_NE(pages[0].find(u"Page 1 of 6"), nullptr);
    EXPECT_NE(pages[5].find(u"Sheet1"), nullptr);

    // The far corner of the used range lands on the last page of the over-then-down order.
    const com::Variant far = get(sheet, u"Range", {com::Variant(u"M100")});
    const auto m = model.map(number(far, u"Left") + 1, number(far, u"Top") + 1);
    // In over-then-down order the bottom-right band is numbered last, so M100 maps to page 6.
    EXPECT_EQ(m.page, 6);
    ASSERT_NE(pages[5].find(u"7"), nullptr);
}

TEST_F(ExcelPrintTest, TheMarkerTextBoxAndHiddenControls)
{
    // As the importer places its job marker and hides the controls that become form fields.
    const std::u16string marker = u"$#{6B29FC40-CA47-1067-B31D-00DD010662DA}#$";
    // A horizontal 1 x 1 point text box at the sheet's origin.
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
    // Hiding the check box must keep its caption "Approved" off every page.
    put(get(get(sheet, u"CheckBoxes"), u"Item", {com::Variant(int32_t(1))}), u"Visible", com::Variant::Bool(false));

    printSheet();
    const auto files = printer.jobFiles();
    ASSERT_EQ(files.size(), 1u);
    // The first page's text is read directly from its metafile, apart from the PrintedPage runs.
    const std::u16string firstPage = emf::pageText(emf::Metafile::fromBuffer(files[0][0]));
    EXPECT_NE(firstPage.find(marker), std::u16string::npos);
    const auto pages = printer.jobs()[0];
    for (const PrintedPage& p : pages)
        EXPECT_EQ(p.find(u"Approved"), nullptr);
    const testing::PrintedRun* run = pages[0].find(marker);
    ASSERT_NE(run, nullptr);
    // A 1-point font's run is expected to be about 1 * 187 / 192 high, the map's y factor, within
    // 0.2.
    EXPECT_NEAR(run->height, 1 * 187.0 / 192.0, 0.2);

    // A count of 0 after Delete shows the added text box was the only shape the host reports for
    // this sheet.
    call(shape, u"Delete");
    EXPECT_EQ(get(get(sheet, u"Shapes"), u"Count").ToI4(), 0);
}

TEST_F(ExcelPrintTest, TheWholeWorkbookAndPrinterErrors)
{
    // Sheet 1's six pages plus sheet 2's one page make seven, and the last one holds sheet 2's B4.
    com::CallMethod(book.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}});
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].size(), 7u);
    EXPECT_NE(jobs[0][6].find(u"Destination"), nullptr);

    // A printer name the host cannot find fails with kExcelError.
    EXPECT_EQ(errorOf([&] {
                  com::CallMethod(sheet.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(u"Nobody's Printer")}});
              }),
              kExcelError);
    // Printing with the application's printer.
    put(app, u"ActivePrinter", com::Variant(printer.name()));
    call(sheet, u"PrintOut");
    EXPECT_EQ(printer.jobs().size(), 2u);
}

// Pictures of the drawing part print, anchored to a cell or to two; a sheet that shows nothing
// gives no page when the whole workbook prints.
TEST(ExcelPicturesTest, PicturesPrintAndBlankSheetsGiveNoPage)
{
    // A 1 x 1 PNG.
    const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x64, 0x60, 0xF8, 0x5F, 0x0F, 0x00, 0x02, 0x87, 0x01, 0x80,
        0xEB, 0x47, 0xBA, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const std::string pic = R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Logo"/><xdr:cNvPicPr/></xdr:nvPicPr>)"
                            R"(<xdr:blipFill><a:blip r:embed="rIdImg"/></xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/>)";
    const std::string drawing =
        R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
        R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
        R"(<xdr:ext cx="914400" cy="457200"/>)" + pic + R"(</xdr:oneCellAnchor>)"
        R"(<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
        R"(<xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>8</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>)" + pic +
        R"(</xdr:twoCellAnchor></xdr:wsDr>)";
    // Sheets 1 and 3 both reference the drawing; sheet 2 has no cells and no drawing.
    testing::PackageBuilder b = testing::PackageBuilder::workbook(
        {R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Pictured</t></is></c></row></sheetData><drawing r:id="rIdDr"/>)",
         R"(<sheetData/>)", R"(<sheetData/><drawing r:id="rIdDr"/>)"});
    b.addPart("/xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml", drawing);
    b.addBinaryPart("/xl/media/image1.png", "image/png", png);
    b.addRelationship("/xl/drawings/drawing1.xml", "rIdImg", "image", "../media/image1.png");
    b.addRelationship("/xl/worksheets/sheet1.xml", "rIdDr", "drawing", "../drawings/drawing1.xml");
    // Sheet 3 reuses relationship id rIdDr to point at the same drawing part as sheet 1.
    b.addRelationship("/xl/worksheets/sheet3.xml", "rIdDr", "drawing", "../drawings/drawing1.xml");
    corvane::test::TempDir dir;
    b.save(dir / "pictures.xlsx");

    testing::TestPrinter printer;
    const com::Variant app(createExcelApplication());
    const com::Variant book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                                              {{u"FileName", com::Variant((dir / "pictures.xlsx").u16string())}});
    com::CallMethod(book.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}});
    const auto files = printer.jobFiles();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].size(), 2u) << "sheets 1 and 3 print, the blank sheet 2 does not";
    for (const auto& page : files[0]) {
        const emf::Metafile metafile = emf::Metafile::fromBuffer(page);
        std::vector<emf::RectL> pictures;
        for (const emf::EmfRecord& r : metafile.records())
            if (r.type == emf::EMR_STRETCHDIBITS) {
                const auto p = r.params();
                // The first 16 bytes of each StretchDIBits record are read as four little-endian
                // 32-bit values, the record's bounds rectangle.
                auto at = [&](size_t i) { return int32_t(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | uint32_t(p[i + 3]) << 24); };
                pictures.push_back({at(0), at(4), at(8), at(12)});
            }
        ASSERT_EQ(pictures.size(), 2u);
        // The one-cell picture (1 x 0.5 inch from B2) is twice as wide as high; the two-cell one
        // (E5:G9) starts right of and below it.
        const double w = pictures[0].right - pictures[0].left, h = pictures[0].bottom - pictures[0].top;
        // A width-to-height ratio of 2 on the sheet becomes 2 * (64 / 61) / (187 / 192) on the
        // page, because x and y scale differently.
        EXPECT_NEAR(w / h, 2.0 * 64 / 61 / (187.0 / 192), 0.05);
        EXPECT_GT(pictures[1].left, pictures[0].left);
        EXPECT_GT(pictures[1].top, pictures[0].top);
    }
    // A sheet with nothing on it alone has nothing to print.
    const com::Variant blank = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(2))});
    // Printed alone, the blank sheet fails with kExcelError instead of giving an empty job.
    EXPECT_EQ(errorOf([&] { com::CallMethod(blank.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}}); }),
              kExcelError);
}

// Justified text wraps inside its cell even without the wrap flag; general text spills over.
TEST(ExcelWrapTest, JustifiedTextWrapsInItsCell)
{
    const std::string words = "one two three four five six seven eight nine ten";
    // A1 (style 1, justified) sits in a 12-character column under an 80-point row; A3 has the same
    // text in the general style.
    testing::PackageBuilder b = testing::PackageBuilder::workbook(
        {R"(<cols><col min="1" max="1" width="12" customWidth="1"/></cols><sheetData>)"
         R"(<row r="1" ht="80" customHeight="1"><c r="A1" s="1" t="inlineStr"><is><t>)" + words +
         R"(</t></is></c></row><row r="3"><c r="A3" t="inlineStr"><is><t>)" + words + R"(</t></is></c></row></sheetData>)"});
    b.addPart("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
              std::string("<styleSheet ") + testing::kSheetNamespaces +
                  R"(><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
                  R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>)"
                  R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="0" applyAlignment="1"><alignment horizontal="justify"/></xf></cellXfs></styleSheet>)");
    b.addRelationship("/xl/workbook.xml", "rIdStyles", "styles", "styles.xml");
    corvane::test::TempDir dir;
    b.save(dir / "wrap.xlsx");
    testing::TestPrinter printer;
    const com::Variant app(createExcelApplication());
    const com::Variant book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                                              {{u"FileName", com::Variant((dir / "wrap.xlsx").u16string())}});
    com::CallMethod(book.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}});
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::set<double> justified, general;
    for (const testing::PrintedRun& run : jobs[0].at(0).runs)
        (run.baseline < jobs[0][0].runs.back().baseline ? justified : general).insert(run.baseline);
    EXPECT_GE(justified.size(), 3u) << "the justified cell's text is on several lines";
    EXPECT_EQ(general.size(), 1u) << "the general cell's text stays on one line";
}

TEST(ExcelCorpusTest, RealWorkbooksOpenAndPrint)
{
    const auto corpus = corvane::test::corpusDir();
    // The test is skipped, not failed, when the corpus directory is absent.
    if (corpus.empty() || !std::filesystem::exists(corpus / "office/excel"))
        GTEST_SKIP() << "the Office corpus (../shared/corpus/office) is not present";
    testing::TestPrinter printer;
    const com::Variant app(createExcelApplication());
    put(app, u"ActivePrinter", com::Variant(printer.name()));
    int printed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "office/excel")) {
        const std::string name = entry.path().filename().string();
        // Two files are left out by name.
        if (name.find("null_archive") != std::string::npos || name.find("issue252") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        // Files whose names contain "encrypt" get one password; all others get a different one.
        const std::u16string password = name.find("encrypt") != std::string::npos ? u"password" : u"x";
        const com::Variant book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                                                  {{u"FileName", com::Variant(entry.path().u16string())},
                                                   {u"Password", com::Variant(password)}});
        // The job marker on the first sheet, as a whole workbook's conversion places it (a
        // workbook that shows nothing has nothing to print without it).
        const com::Variant first = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(1))});
        call(get(first, u"Shapes"), u"AddTextbox",
             {com::Variant(int32_t(1)), com::Variant(0.0), com::Variant(0.0), com::Variant(1.0), com::Variant(1.0)});
        call(book, u"PrintOut");
        // Closing with 0 (do not save changes) leaves the corpus file unchanged despite the added
        // text box.
        call(book, u"Close", {com::Variant(int32_t(0))});
        ++printed;
    }
    // At least 14 corpus workbooks must open and print, and every job must hold at least one page.
    EXPECT_GE(printed, 14);
    for (const auto& job : printer.jobs())
        EXPECT_FALSE(job.empty());
}

} // namespace
} // namespace corvane::office::excel
