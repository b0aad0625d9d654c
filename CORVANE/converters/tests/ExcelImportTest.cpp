// The Excel importer over the Office host's Excel in this process: what it collects from a real
// workbook, checked against where the host printed it, the sheet choice, the whole workbook, and
// the workbook and Excel put back as they were after every run, completed, cancelled at any step
// or ended by a failure.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/excel/ExcelDocManager.h"
#include "CORVANE/converters/excel/ExcelMetaImporter.h"
#include "ConverterFixtures.h"
#include "ImportFixture.h"
#include "ImportSink.h"
#include "corvane-conv/MetaJobReader.h"
#include "outside/office/excel/ExcelHost.h"
#include "outside/office/excel/tests/ExcelFixture.h"
#include "outside/office/testing/PrintedPages.h"
#include "outside/vesk/PrinterRegistry.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;
using com::Variant;
using office::testing::PackageBuilder;
using office::testing::PrintedPage;
using platform::toUtf16;
using platform::toUtf8;

namespace {

constexpr const char* kAllOn = R"(Info="0" Security="0" Pages="0" Links="3" Comments="1" Forms="1" Other="0")";
constexpr const char16_t* kControlCollections[] = {u"Buttons",   u"CheckBoxes", u"GroupBoxes", u"OptionButtons",
                                                   u"EditBoxes", u"DropDowns",  u"ListBoxes"};

// What must be the same before and after a run: every sheet's header and footer, centring,
// shapes and control visibility; the window's view, the printer, screen updating. (Saved comes
// back when the importer goes.)
std::string StateOf(com::IDispatch* excel, com::IDispatch* workbook) {
    std::ostringstream out;
    const Variant sheets = Get(workbook, u"Sheets");
    for (int i = 1; i <= Get(sheets, u"Count").ToI4(); ++i) {
        const Variant sheet = Item(sheets, i);
        const Variant setup = Get(sheet, u"PageSetup");
        out << "sheet " << i << ":";
        for (auto name : {u"LeftHeader", u"CenterHeader", u"RightHeader", u"LeftFooter", u"CenterFooter", u"RightFooter"})
            out << " [" << toUtf8(Get(setup, name).ToString()) << "]";
        out << " centred " << Get(setup, u"CenterHorizontally").ToBool() << Get(setup, u"CenterVertically").ToBool();
        out << " shapes " << Get(Get(sheet, u"Shapes"), u"Count").ToI4() << " visible";
        for (auto collection : kControlCollections) {
            const Variant controls = Get(sheet, collection);
            for (int k = 1; k <= Get(controls, u"Count").ToI4(); ++k)
                out << " " << Get(Item(controls, k), u"Visible").ToBool();
        }
        out << "\n";
    }
    out << "view " << Get(Get(excel, u"ActiveWindow"), u"View").ToI4() << "\n";
    out << "printer " << toUtf8(Get(excel, u"ActivePrinter").ToString()) << "\n";
    out << "screen updating " << Get(excel, u"ScreenUpdating").ToBool() << "\n";
    return out.str();
}

class ExcelImport : public TestPrinterImportFixture<CExcelDocManager, CExcelMetaImporter> {
protected:
    void SetUp() override {
        UseRepositoryTexts();
        UseProfileOf("Excel", kAllOn);
        ASSERT_TRUE(RegisterUserPrinter());
        excel = office::excel::createExcelApplication();
        com::PutProperty(excel.get(), u"ActivePrinter", Variant(u"Office printer"));
    }

    void TearDown() override {
        TestPrinterImportFixture::TearDown();
        if (workbook) com::CallMethod(workbook.get(), u"Close", {Variant(0)});
    }

    // Opens `package` as the user's active workbook, in the normal view, and attaches.
    void Open(const PackageBuilder& package) {
        const auto path = dir / "book.xlsx";
        package.save(path);
        const Variant opened = com::CallMethod(Get(excel.get(), u"Workbooks").dispatch(), u"Open", {},
                                               {{u"FileName", toUtf16(path.string())}, {u"ReadOnly", Variant(1)}});
        workbook = com::ComPtr<com::IDispatch>(opened.dispatch());
        com::PutProperty(Get(excel.get(), u"ActiveWindow").dispatch(), u"View", Variant(1));
        Attach();
    }

    void Attach(int16_t runType = kRunActiveDocument) {
        importer.reset();
        manager.reset();
        context.application = Variant(com::ComPtr<com::IDispatch>(excel.get()));
        context.hostKind = HostKind::Excel;
        ConversionContext::Instance().runType = runType;
        manager = std::make_unique<CExcelDocManager>(context);
        manager->SetOutputPath(toUtf16((dir / "out.pdf").string()));
        manager->GetDocument();
        importer = std::make_unique<CExcelMetaImporter>(*manager);
    }

    com::ComPtr<com::IDispatch> excel;
    com::ComPtr<com::IDispatch> workbook;
};

// Whether `run` lies inside `area`: its start and end across, its baseline down. The area is as
// wide as the text measured on the screen, from the cell's left edge; the printed text begins a
// little inside the cell, so its end may stand out by up to 2 points.
bool Covers(const conv::MetaPosition& area, const office::testing::PrintedRun& run) {
    return run.x >= area.left - 0.5 && run.x + run.width <= area.right + 2 && run.baseline >= area.top &&
           run.baseline <= area.bottom + 0.5;
}

// The page (from 1) whose text holds `text`, and that run.
std::pair<int, const office::testing::PrintedRun*> Find(const std::vector<PrintedPage>& pages, std::u16string_view text) {
    for (size_t p = 0; p < pages.size(); ++p)
        if (const auto* run = pages[p].find(text)) return {static_cast<int>(p + 1), run};
    return {0, nullptr};
}

} // namespace

TEST_F(ExcelImport, CommentsLinksAndControlsLieWhereTheSheetIsPrinted) {
    Open(office::excel::test::fixtureWorkbook());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    const auto pages = PrintedPages();
    ASSERT_GE(pages.size(), 4u);

    // The comment's icon at the top-right corner of A1, without the author's prefix.
    const auto& comments = job->GetComments();
    EXPECT_EQ(comments.color, service.state->colours[u"GetDefColor"]);
    ASSERT_EQ(comments.items.size(), 1u);
    EXPECT_EQ(comments.items[0].author, u"Ann");
    EXPECT_EQ(comments.items[0].title, u"Check this");
    EXPECT_GT(comments.items[0].date, 45417); // the workbook's last save, 6 May 2024
    EXPECT_LT(comments.items[0].date, 45420);
    const auto [totalPage, total] = Find(pages, u"Total");
    ASSERT_TRUE(total);
    const auto& icon = comments.items[0].location;
    EXPECT_EQ(icon.pageNumber, totalPage);
    EXPECT_GT(icon.left + 3, total->x + total->width); // right of the cell's text
    EXPECT_LT(icon.top + 3, total->baseline);          // at the cell's top
    EXPECT_GT(icon.top + 3 + 16, total->baseline);

    const auto& links = job->GetLinks();
    ASSERT_EQ(links.size(), 3u);
    const auto [webPage, web] = Find(pages, u"Example link");
    ASSERT_TRUE(web);
    EXPECT_EQ(links[0].toURL, 1);
    EXPECT_EQ(links[0].url, u"https://example.com/report");
    EXPECT_EQ(links[0].location.pageNumber, webPage);
    EXPECT_TRUE(Covers(links[0].location, *web));
    // A place on another sheet is not printed: those links point to themselves.
    const auto [farPage, far] = Find(pages, u"Far cell");
    ASSERT_TRUE(far);
    EXPECT_EQ(links[1].toURL, 0);
    EXPECT_EQ(links[1].location.pageNumber, farPage);
    EXPECT_TRUE(Covers(links[1].location, *far));
    EXPECT_EQ(links[1].destination.pageNumber, farPage);
    EXPECT_DOUBLE_EQ(links[1].destination.left, links[1].location.left);
    // Text running on over empty cells: the link grows to the text's printed width.
    const auto [overflowPage, overflow] = Find(pages, u"Overflowing text that runs on");
    ASSERT_TRUE(overflow);
    EXPECT_EQ(links[2].location.pageNumber, overflowPage);
    EXPECT_TRUE(Covers(links[2].location, *overflow));
    const double columnWidth = Get(Get(Get(workbook.get(), u"ActiveSheet"), u"Range", {Variant(u"F70")}), u"Width").ToR8();
    EXPECT_GT(links[2].location.right - links[2].location.left, columnWidth * SheetPageModel::kHorizontalScale + 20);
    EXPECT_LT(links[2].location.right, overflow->x + overflow->width + 8);

    // Every control but the group box, as a field; the group decides the option buttons' name.
    const auto& fields = job->GetFormFields();
    ASSERT_EQ(fields.size(), 6u);
    const int types[] = {0, 1, 2, 2, 5, 4};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(fields[i].formType, types[i]) << i;
    EXPECT_EQ(fields[0].caption, u"Run report");
    EXPECT_EQ(fields[1].value, 1);
    // A 12-point square on the sheet, in printed points.
    EXPECT_NEAR(fields[1].location.right - fields[1].location.left, 12 * SheetPageModel::kHorizontalScale, 1e-4);
    EXPECT_NEAR(fields[1].location.bottom - fields[1].location.top, 12 * SheetPageModel::kVerticalScale, 1e-4);
    const auto [approvedPage, approved] = Find(pages, u"Approved");
    ASSERT_TRUE(approved);
    EXPECT_EQ(fields[1].location.pageNumber, approvedPage);
    EXPECT_LT(fields[1].location.right, approved->x + 1); // the square left of its caption
    EXPECT_EQ(fields[2].name, fields[3].name);
    EXPECT_EQ(fields[2].value, 1);
    EXPECT_EQ(fields[3].value, 0);
    EXPECT_EQ(fields[4].items, (std::vector<std::u16string>{u"Red", u"Green", u"Blue"}));
    EXPECT_EQ(fields[4].currentItem, 1);
    EXPECT_EQ(fields[5].items.size(), 3u);
    EXPECT_EQ(fields[5].currentItem, 0);
    // The button is a field, not printed; the check box prints under its field.
    for (const auto& page : pages)
        EXPECT_FALSE(page.find(u"Run report"));
    // Header and footer were blanked for printing.
    for (const auto& page : pages)
        EXPECT_FALSE(page.find(u"Left text"));
}

TEST_F(ExcelImport, TheWorkbookIsAsItWasAfterEveryRun) {
    Open(office::excel::test::fixtureWorkbook());
    com::PutProperty(workbook.get(), u"Saved", Variant::Bool(true));
    const std::string before = StateOf(excel.get(), workbook.get());
    EXPECT_NE(before.find("centred 10"), std::string::npos) << before;

    ImportSink completed;
    ASSERT_TRUE(Run(completed));
    EXPECT_TRUE(completed.finished);
    EXPECT_EQ(StateOf(excel.get(), workbook.get()), before);

    // Cancelled at every step before printing.
    for (int at = 1; at <= completed.callsBeforePrint; ++at) {
        Attach();
        ImportSink sink;
        sink.cancelAt = at;
        EXPECT_FALSE(Run(sink)) << at;
        EXPECT_EQ(StateOf(excel.get(), workbook.get()), before) << "cancelled at " << at;
    }

    // Ended by a failure: the service refuses the meta-job; nothing is printed.
    Attach();
    service.state->refuseMetaJobs = true;
    const size_t jobs = printer.jobs().size();
    ImportSink failed;
    EXPECT_TRUE(Run(failed));
    EXPECT_NE(importer->RunError(), "");
    EXPECT_EQ(printer.jobs().size(), jobs);
    EXPECT_EQ(StateOf(excel.get(), workbook.get()), before);
    importer.reset();
    EXPECT_TRUE(Get(workbook.get(), u"Saved").ToBool());
}

TEST_F(ExcelImport, TheWholeWorkbookIsOnlyPrintedWithTheMarkerOnItsFirstPrintedSheet) {
    UseProfileOf("Excel", R"(Pages="1" Links="3" Comments="1" Forms="1" Other="0")");
    // The first sheet is hidden: Excel does not print it, so the marker goes on the second.
    PackageBuilder book = office::excel::test::fixtureWorkbook();
    book.addPart("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                 std::string("<workbook ") + office::testing::kSheetNamespaces +
                     R"(><sheets><sheet name="Sheet1" sheetId="1" state="hidden" r:id="rId1"/><sheet name="Sheet2" sheetId="2" r:id="rId2"/></sheets>)"
                     R"(<definedNames><definedName name="Target">Sheet2!$B$4</definedName></definedNames></workbook>)");
    for (const auto& package : {office::excel::test::fixtureWorkbook(), book}) {
        Open(package);
        ASSERT_TRUE(Run());
        EXPECT_EQ(importer->ConversionMode(), CExcelMetaImporter::Mode::Workbook);
        const auto job = MetaJob();
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->GetLinks().empty());
        EXPECT_TRUE(job->GetComments().items.empty());
        EXPECT_TRUE(job->GetFormFields().empty());
        const auto pages = PrintedPages();
        ASSERT_FALSE(pages.empty());
        EXPECT_NE(pages[0].allText().find(service.state->metaJobs.back().first), std::u16string::npos);
        EXPECT_EQ(Get(Get(Item(Get(workbook.get(), u"Sheets"), 2), u"Shapes"), u"Count").ToI4(), 0);
        importer.reset();
        com::CallMethod(workbook.get(), u"Close", {Variant(0)});
        workbook = {};
    }
}

TEST_F(ExcelImport, LinksIntoTheSheetGoToThePrintedPlace) {
    // Three links to C30 (below a break after row 20): by reference, through a defined name, and
    // with the sheet's name quoted.
    const std::string data = R"(<sheetData>
 <row r="1"><c r="A1" t="inlineStr"><is><t>By reference</t></is></c></row>
 <row r="2"><c r="A2" t="inlineStr"><is><t>By name</t></is></c></row>
 <row r="3"><c r="A3" t="inlineStr"><is><t>Quoted</t></is></c></row>
 <row r="30"><c r="C30" t="inlineStr"><is><t>Destination</t></is></c></row></sheetData>
<hyperlinks><hyperlink ref="A1" location="My data!C30"/><hyperlink ref="A2" location="Spot"/><hyperlink ref="A3" location="'My data'!C30:D31"/></hyperlinks>
<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>
<rowBreaks count="1" manualBreakCount="1"><brk id="20" max="16383" man="1"/></rowBreaks>)";
    PackageBuilder book = PackageBuilder::workbook({data, "<sheetData/>"});
    book.addPart("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                 std::string("<workbook ") + office::testing::kSheetNamespaces +
                     R"(><sheets><sheet name="My data" sheetId="1" r:id="rId1"/><sheet name="Other" sheetId="2" r:id="rId2"/></sheets>)"
                     R"(<definedNames><definedName name="Spot">'My data'!$C$30</definedName></definedNames></workbook>)");
    Open(book);
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    const auto pages = PrintedPages();
    const auto [destinationPage, destination] = Find(pages, u"Destination");
    ASSERT_TRUE(destination);
    ASSERT_EQ(destinationPage, 2);
    const auto& links = job->GetLinks();
    ASSERT_EQ(links.size(), 3u);
    for (const auto& link : links) {
        EXPECT_EQ(link.location.pageNumber, 1);
        EXPECT_EQ(link.toURL, 0);
        EXPECT_EQ(link.destination.pageNumber, 2);
        // The top-left corner of C30, where its text begins.
        EXPECT_NEAR(link.destination.left, destination->x, 4);
        EXPECT_LT(link.destination.top, destination->baseline);
        EXPECT_GT(link.destination.top + 16, destination->baseline);
        EXPECT_DOUBLE_EQ(link.destination.right - link.destination.left, 1);
    }
}

TEST_F(ExcelImport, TheSheetDialogChoosesTheSheetAndCancelLeavesTheWorkbookAlone) {
    Open(office::excel::test::fixtureWorkbook());
    const std::string before = StateOf(excel.get(), workbook.get());
    Attach(kRunSourceFile);
    dialogs->sheet = 0;
    ImportSink sink;
    EXPECT_FALSE(Run(sink));
    EXPECT_EQ(dialogs->asked, std::vector<std::string>{"sheet"});
    EXPECT_EQ(StateOf(excel.get(), workbook.get()), before);

    dialogs->sheet = 2;
    ASSERT_TRUE(Run());
    EXPECT_EQ(importer->ConversionMode(), CExcelMetaImporter::Mode::Worksheet);
    const auto pages = PrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].find(u"Destination"));
    EXPECT_TRUE(MetaJob()->GetLinks().empty());
}
