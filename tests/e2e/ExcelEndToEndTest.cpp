// A workbook through the whole system: `corvane convert` with the Office host's Excel and
// CORVANE's converter, the service started by activation on a private bus, the virtual printer
// and the builder. The PDF is read back: its comment, its links over the words they cover, its
// controls as working fields; and with the whole-workbook profile, every sheet printed and
// nothing collected.

#include "CORVANE/converters/tests/OfficeFixtures.h"
#include "Installation.h"
#include "PdfContent.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test::e2e;
namespace readback = corvane::test::pdf;
namespace fs = std::filesystem;

namespace {

std::string ExcelProfile(int id, const std::string& caption, const std::string& excel) {
    return "<Profile ID=\"" + std::to_string(id) + "\" Caption=\"" + caption + "\" RO=\"0\"><MSO><Excel " + excel +
           "/></MSO><PDF PDFVersion=\"2\" FontsEmbed=\"1\"><Images UseDPI=\"3\"/><Info/></PDF></Profile>";
}

} // namespace

TEST(ExcelEndToEnd, AWorksheetKeepsItsCommentLinksAndControls) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.AddProfiles(ExcelProfile(30, "Sheet", R"(Info="0" Security="0" Pages="0" Links="3" Comments="1" Forms="1" Other="0")"));
    installation.Register();
    const fs::path source = installation.Root() / "book.xlsx";
    converters::testing::fixtureWorkbook().save(source);
    const fs::path pdf = installation.Root() / "book.pdf";
    const Result run = installation.Convert({source.string(), "--profile", "sheet", "-o", pdf.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;

    const readback::Content content = readback::Read(pdf);
    ASSERT_GE(content.pageSizes.size(), 4u);
    ASSERT_EQ(content.notes.size(), 1u);
    EXPECT_EQ(content.notes[0].author, "Ann");
    EXPECT_EQ(content.notes[0].text, "Check this");
    EXPECT_EQ(content.notes[0].page, 1);

    ASSERT_EQ(content.links.size(), 3u);
    EXPECT_EQ(content.links[0].uri, "https://example.com/report");
    // The links to another sheet point to themselves.
    EXPECT_EQ(content.links[1].targetPage, content.links[1].page);
    EXPECT_EQ(content.links[2].targetPage, content.links[2].page);

    // Buttons, check box, option buttons and lists as fields; the group box is none.
    std::vector<std::string> types;
    for (const auto& field : content.fields)
        types.push_back(field.type);
    EXPECT_EQ(types, (std::vector<std::string>{"/Btn", "/Btn", "/Btn", "/Btn", "/Ch", "/Ch"}));
    EXPECT_EQ(content.fields[4].choices, (std::vector<std::string>{"Red", "Green", "Blue"}));
    EXPECT_EQ(content.fields[2].name, content.fields[3].name); // one group of option buttons

    if (!readback::HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_EQ(content.WordsIn(content.links[0].page, content.links[0].area), "Example link");
    EXPECT_EQ(content.WordsIn(content.links[1].page, content.links[1].area), "Far cell");
    // Text that runs on over the empty cells to its right: the link covers all of it.
    const readback::Link& overflow = content.links[2];
    EXPECT_EQ(content.WordsIn(overflow.page, overflow.area), "Overflowing text that runs on");
    EXPECT_GT(overflow.area.right - overflow.area.left, 100);
    // The comment's icon at the top-right corner of the commented cell "Total" (the job marker, an
    // invisible text box at the sheet's corner, is printed there too).
    const std::string beside = content.WordsIn(1, {content.notes[0].area.left - 140, content.notes[0].area.top,
                                                   content.notes[0].area.left + 3, content.notes[0].area.top + 16});
    EXPECT_TRUE(beside.ends_with("Total")) << beside;
    // The check box's field lies left of its printed caption; the button is no longer printed
    // (its caption shows once, on its field); the header was blanked.
    EXPECT_EQ(content.WordsIn(content.fields[1].page, {content.fields[1].area.right, content.fields[1].area.top - 2,
                                                       content.fields[1].area.right + 60, content.fields[1].area.bottom + 2}),
              "Approved");
    int buttonCaptions = 0;
    for (size_t page = 1; page <= content.pageSizes.size(); ++page) {
        const std::string text = content.PageText(int(page));
        for (size_t at = 0; (at = text.find("Run report", at)) != std::string::npos; ++at)
            ++buttonCaptions;
        EXPECT_EQ(text.find("Left text"), std::string::npos);
    }
    EXPECT_EQ(buttonCaptions, 1);
}

TEST(ExcelEndToEnd, TheWholeWorkbookIsPrintedWithoutItsStructure) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.AddProfiles(ExcelProfile(30, "Sheet", R"(Info="0" Security="0" Pages="0" Links="3" Comments="1" Forms="1" Other="0")") +
                             ExcelProfile(31, "Workbook", R"(Info="0" Security="0" Pages="1" Links="3" Comments="1" Forms="1" Other="1")"));
    installation.Register();
    const fs::path source = installation.Root() / "book.xlsx";
    converters::testing::fixtureWorkbook().save(source);

    const fs::path sheet = installation.Root() / "sheet.pdf";
    Result run = installation.Convert({source.string(), "--profile", "sheet", "-o", sheet.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path whole = installation.Root() / "whole.pdf";
    run = installation.Convert({source.string(), "--profile", "Workbook", "-o", whole.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;

    const readback::Content content = readback::Read(whole);
    // The first sheet's pages and the second sheet's one page; nothing collected.
    EXPECT_EQ(content.pageSizes.size(), readback::Read(sheet).pageSizes.size() + 1);
    EXPECT_TRUE(content.links.empty());
    EXPECT_TRUE(content.notes.empty());
    EXPECT_TRUE(content.fields.empty());
    if (!readback::HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(content.PageText(int(content.pageSizes.size())).find("Destination"), std::string::npos);
    // The header is kept by this profile.
    EXPECT_NE(content.PageText(1).find("Left text"), std::string::npos);
}
