// The Excel host's object model driven late-bound, as the Excel importer and the add-in drive it.

#include <gtest/gtest.h>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/excel/ExcelHost.h"
#include "outside/office/excel/automation/ExcelObjects.h"
#include "outside/office/excel/tests/ExcelFixture.h"
#include "platform/time/OleDate.h"
#include "support/TempDir.h"

namespace corvane::office::excel {
namespace {

using namespace test;

// Members are built in declaration order and destroyed in reverse, so the directory exists before
// the application object and outlives it.
struct WorkbookTest : ::testing::Test {
    corvane::test::TempDir dir;
    com::Variant app{createExcelApplication()};

    // Workbooks.Open is called with named arguments only. The default password is wrong for the
    // encrypted file in the password test, which is how that test gets its failure. The
    // unencrypted fixture still opens with it and reports no password.
    com::Variant open(const std::filesystem::path& file, const char16_t* password = u"x")
    {
        return com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                               {{u"FileName", com::Variant(std::u16string(file.u16string()))},
                                {u"ReadOnly", com::Variant(int32_t(1))},
                                {u"Password", com::Variant(password)}});
    }
    // Writes the fixture workbook into this test's own directory before opening it, so every test
    // starts from the same content.
    com::Variant openFixture()
    {
        const auto file = dir / "fixture.xls"; // the content decides, not the name
        fixtureWorkbook().save(file);
        return open(file);
    }
};

TEST_F(WorkbookTest, ApplicationWorkbooksAndSheets)
{
    // Before any open there is no active workbook, so the property gives a null dispatch rather
    // than an error.
    EXPECT_EQ(get(app, u"Name").bstr(), u"Microsoft Excel");
    EXPECT_GE(get(app, u"Version").ToR8(), 12);
    EXPECT_EQ(get(app, u"ActiveWorkbook").dispatch(), nullptr);
    const com::Variant book = openFixture();
    EXPECT_EQ(get(get(app, u"Workbooks"), u"Count").ToI4(), 1);
    EXPECT_EQ(get(book, u"Name").bstr(), u"fixture.xls");
    EXPECT_EQ(get(book, u"Path").bstr(), dir.path().u16string());
    // A freshly opened book counts as saved; the page-setup test shows an edit clearing this.
    EXPECT_TRUE(get(book, u"Saved").ToBool());
    EXPECT_FALSE(get(book, u"HasPassword").ToBool());
    EXPECT_FALSE(get(book, u"WriteReserved").ToBool());
    EXPECT_EQ(get(get(app, u"ActiveWorkbook"), u"Name").bstr(), u"fixture.xls");
    EXPECT_EQ(get(get(app, u"ActiveSheet"), u"Name").bstr(), u"Sheet1");
    EXPECT_EQ(get(get(app, u"Selection"), u"Row").ToI4(), 1);

    const com::Variant sheets = get(book, u"Sheets");
    EXPECT_EQ(get(sheets, u"Count").ToI4(), 2);
    // Item takes a name as well as an index, and the sheet addressed elsewhere as Sheet2 is found
    // as sheet2.
    EXPECT_EQ(get(get(sheets, u"Item", {com::Variant(u"sheet2")}), u"Index").ToI4(), 2);
    // An index past Count gives the subscript error, while an unknown member name fails at name
    // lookup with DISP_E_UNKNOWNNAME.
    EXPECT_EQ(errorOf([&] { get(sheets, u"Item", {com::Variant(int32_t(3))}); }), kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { get(book, u"NoSuchMember"); }), com::DISP_E_UNKNOWNNAME);

    const com::Variant props = get(book, u"BuiltInDocumentProperties");
    EXPECT_EQ(get(get(props, u"Item", {com::Variant(u"Title")}), u"Value").bstr(), u"Fixture");
    // Dates come back as OLE automation dates, a real number, which oleDateToCalendar turns into
    // calendar fields.
    const com::Variant saved = get(get(props, u"Item", {com::Variant(u"Last Save Time")}), u"Value");
    platform::CalendarTime when;
    ASSERT_TRUE(platform::oleDateToCalendar(saved.real(), when));
    EXPECT_EQ(when.year, 2024);

    const com::Variant window = get(app, u"ActiveWindow");
    put(window, u"View", com::Variant(int32_t(2)));
    EXPECT_EQ(get(window, u"View").ToI4(), 2);
    put(app, u"ScreenUpdating", com::Variant::Bool(false));
    EXPECT_FALSE(get(app, u"ScreenUpdating").ToBool());

    // After Close the collection is empty, and the held book object answers Name with kExcelError.
    call(book, u"Close", {com::Variant(int32_t(0))});
    EXPECT_EQ(get(get(app, u"Workbooks"), u"Count").ToI4(), 0);
    EXPECT_EQ(errorOf([&] { get(book, u"Name"); }), kExcelError);
}

TEST_F(WorkbookTest, CellsReportTheirTextFontAndPlace)
{
    const com::Variant sheet = get(get(openFixture(), u"Sheets"), u"Item", {com::Variant(int32_t(1))});
    auto range = [&](const char16_t* a) { return get(sheet, u"Range", {com::Variant(a)}); };
    // Text is the cell's value as its number format shows it, by the same rules NumberFormatTest
    // checks. A cell never written, Z99, gives an empty string.
    EXPECT_EQ(get(range(u"B1"), u"Text").bstr(), u"1234.5");
    EXPECT_EQ(get(range(u"C1"), u"Text").bstr(), u"25.6%");
    EXPECT_EQ(get(range(u"B2"), u"Text").bstr(), u"3/15/2023");
    EXPECT_EQ(get(range(u"B3"), u"Text").bstr(), u"TRUE");
    EXPECT_EQ(get(range(u"A2"), u"Text").bstr(), u"Second line");
    EXPECT_EQ(get(range(u"Z99"), u"Text").bstr(), u"");

    // Calibri 11's digits are 7 pixels: 20.71 characters are 145 pixels, the default 64.
    EXPECT_DOUBLE_EQ(get(range(u"A1"), u"Width").ToR8(), 108.75);
    // At 0.75 points per pixel, the default 64 pixels is 48 points, and A1's 145 pixels is 108.75.
    EXPECT_DOUBLE_EQ(get(range(u"B1"), u"Width").ToR8(), 48);
    EXPECT_DOUBLE_EQ(get(range(u"C1"), u"Width").ToR8(), 48);
    // D1's Left adds the widths before it: 108.75 + 48 + 48 = 204.75.
    EXPECT_DOUBLE_EQ(get(range(u"D1"), u"Left").ToR8(), 204.75);
    EXPECT_DOUBLE_EQ(get(range(u"A2"), u"Height").ToR8(), 30);
    // Row 1 is 15 points and row 2 is 30, so row 3 starts at 45.
    EXPECT_DOUBLE_EQ(get(range(u"A3"), u"Top").ToR8(), 45);
    // A multi-cell range is as wide as its columns together: B and C give 48 + 48.
    EXPECT_DOUBLE_EQ(get(range(u"B1:C2"), u"Width").ToR8(), 96);

    // Cells.Item takes the row first, then the column; (2, 2) is B2.
    const com::Variant cell = com::CallMethod(get(sheet, u"Cells").dispatch(), u"Item", {com::Variant(int32_t(2)), com::Variant(int32_t(2))});
    EXPECT_EQ(get(cell, u"Address").bstr(), u"$B$2");
    const com::Variant font = get(cell, u"Font");
    EXPECT_EQ(get(font, u"Name").bstr(), u"Arial");
    EXPECT_EQ(get(font, u"Size").ToR8(), 14);
    EXPECT_TRUE(get(font, u"Bold").ToBool());
    EXPECT_FALSE(get(font, u"Italic").ToBool());
    EXPECT_EQ(get(font, u"Underline").ToI4(), xlUnderlineStyleNone);
    EXPECT_EQ(get(font, u"Color").ToI4(), 255);
}

TEST_F(WorkbookTest, CommentsHyperlinksNamesAndControls)
{
    const com::Variant book = openFixture();
    const com::Variant sheet = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(1))});

    const com::Variant comments = get(sheet, u"Comments");
    ASSERT_EQ(get(comments, u"Count").ToI4(), 1);
    const com::Variant comment = get(comments, u"Item", {com::Variant(int32_t(1))});
    EXPECT_EQ(get(comment, u"Author").bstr(), u"Ann");
    // Text is called as a method here, and its result starts with the author's name, a colon and a
    // newline before the note.
    EXPECT_EQ(call(comment, u"Text").bstr(), u"Ann:\nCheck this");
    EXPECT_EQ(get(get(comment, u"Parent"), u"Address").bstr(), u"$A$1");

    const com::Variant links = get(sheet, u"Hyperlinks");
    ASSERT_EQ(get(links, u"Count").ToI4(), 3);
    auto link = [&](int i) { return get(links, u"Item", {com::Variant(int32_t(i))}); };
    // The three links show three kinds of target. The first is an external address with no
    // SubAddress, the second a cell on another sheet held only in SubAddress, and the third a
    // defined name.
    EXPECT_EQ(get(link(1), u"Address").bstr(), u"https://example.com/report");
    EXPECT_EQ(get(link(1), u"SubAddress").bstr(), u"");
    EXPECT_EQ(get(link(1), u"Type").ToI4(), 0);
    EXPECT_EQ(get(get(link(1), u"Range"), u"Row").ToI4(), 3);
    EXPECT_EQ(get(link(2), u"Address").bstr(), u"");
    EXPECT_EQ(get(link(2), u"SubAddress").bstr(), u"Sheet2!B4");
    EXPECT_EQ(get(link(3), u"SubAddress").bstr(), u"Target");
    EXPECT_EQ(get(get(get(book, u"Names"), u"Item", {com::Variant(u"Target")}), u"Value").bstr(), u"=Sheet2!$B$4");
    // An unknown name fails with kExcelError, not the subscript error the Sheets collection
    // raises.
    EXPECT_EQ(errorOf([&] { get(get(book, u"Names"), u"Item", {com::Variant(u"Nope")}); }), kExcelError);
    // A location on the converted sheet resolves through its own Range.
    EXPECT_DOUBLE_EQ(get(get(get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(2))}), u"Range", {com::Variant(u"B4")}), u"Top").ToR8(), 45);

    auto controls = [&](const char16_t* kind) { return get(sheet, kind); };
    auto item = [&](const char16_t* kind, int i) { return get(controls(kind), u"Item", {com::Variant(int32_t(i))}); };
    EXPECT_EQ(get(controls(u"Buttons"), u"Count").ToI4(), 1);
    EXPECT_EQ(get(item(u"Buttons", 1), u"Caption").bstr(), u"Run report");
    EXPECT_EQ(get(item(u"CheckBoxes", 1), u"Value").ToI4(), xlOn);
    EXPECT_EQ(get(item(u"OptionButtons", 1), u"Value").ToI4(), xlOn);
    EXPECT_EQ(get(item(u"OptionButtons", 2), u"Value").ToI4(), xlOff);
    EXPECT_EQ(get(get(item(u"OptionButtons", 2), u"GroupBox"), u"Index").ToI4(), 1);
    EXPECT_EQ(get(controls(u"EditBoxes"), u"Count").ToI4(), 0);
    EXPECT_EQ(get(item(u"DropDowns", 1), u"ListFillRange").bstr(), u"$H$1:$H$3");
    EXPECT_EQ(get(item(u"DropDowns", 1), u"Value").ToI4(), 2);
    EXPECT_EQ(get(item(u"ListBoxes", 1), u"Value").ToI4(), 1);
    // Anchored at column D plus 5 pixels, row 12 plus 2 pixels.
    const com::Variant box = item(u"CheckBoxes", 1);
    // 5 pixels are 3.75 points, added to column D's left edge of 204.75.
    EXPECT_DOUBLE_EQ(get(box, u"Left").ToR8(), 204.75 + 3.75);
    // Rows 1 and 3 to 11 are ten rows of 15 points and row 2 is 30, so row 12 starts at 180.
    // Adding 2 pixels, 1.5 points, puts the box's top at 181.5.
    EXPECT_DOUBLE_EQ(get(box, u"Top").ToR8(), 15 * 10 + 30 + 1.5);
    // The width is column D's 48 points less the 3.75-point inset, plus 30 points beyond it.
    EXPECT_DOUBLE_EQ(get(box, u"Width").ToR8(), 48 + 30 - 3.75);
    EXPECT_TRUE(get(box, u"Visible").ToBool());
    put(box, u"Visible", com::Variant::Bool(false));
    EXPECT_FALSE(get(box, u"Visible").ToBool());
    // Past the end of a control collection the error is kExcelError, unlike the subscript error of
    // Sheets and VPageBreaks.
    EXPECT_EQ(errorOf([&] { item(u"Buttons", 2); }), kExcelError);
}

TEST_F(WorkbookTest, PageSetupAndTheBreaksPrintingUses)
{
    const com::Variant book = openFixture();
    const com::Variant sheet = get(get(book, u"Sheets"), u"Item", {com::Variant(int32_t(1))});
    const com::Variant setup = get(sheet, u"PageSetup");
    // Margins are in points: 54 is three quarters of an inch and 72 is one inch.
    EXPECT_DOUBLE_EQ(get(setup, u"LeftMargin").ToR8(), 54);
    EXPECT_DOUBLE_EQ(get(setup, u"TopMargin").ToR8(), 72);
    EXPECT_EQ(get(setup, u"Order").ToI4(), xlOverThenDown);
    EXPECT_TRUE(get(setup, u"CenterHorizontally").ToBool());
    EXPECT_FALSE(get(setup, u"CenterVertically").ToBool());
    EXPECT_EQ(get(setup, u"LeftHeader").bstr(), u"Left text");
    EXPECT_EQ(get(setup, u"CenterHeader").bstr(), u"Page &P of &N");
    EXPECT_EQ(get(setup, u"CenterFooter").bstr(), u"&A");
    put(setup, u"LeftHeader", com::Variant(u""));
    EXPECT_EQ(get(setup, u"LeftHeader").bstr(), u"");
    EXPECT_FALSE(get(book, u"Saved").ToBool());
    put(book, u"Saved", com::Variant::Bool(true));

    // Rows 1-20, then the manual break at 21; 44 rows of 15 points fill the next page
    // ((792 - 72) / (187/192) - 72 points); columns A-H fit (792 wide pages less margins over
    // 64/61), I starts the second column of pages.
    const com::Variant rows = get(sheet, u"HPageBreaks");
    ASSERT_EQ(get(rows, u"Count").ToI4(), 2);
    const com::Variant first = get(rows, u"Item", {com::Variant(int32_t(1))});
    EXPECT_EQ(get(get(first, u"Location"), u"Row").ToI4(), 21);
    // Row 21's top is the height of rows 1 to 20: nineteen rows of 15 points plus row 2's 30.
    EXPECT_DOUBLE_EQ(get(get(first, u"Location"), u"Top").ToR8(), 19 * 15 + 30);
    EXPECT_EQ(get(first, u"Type").ToI4(), xlPageBreakManual);
    const com::Variant second = get(rows, u"Item", {com::Variant(int32_t(2))});
    // The automatic break lands 44 rows after the manual one: 21 + 44 = 65.
    EXPECT_EQ(get(get(second, u"Location"), u"Row").ToI4(), 65);
    EXPECT_EQ(get(second, u"Type").ToI4(), xlPageBreakAutomatic);
    put(second, u"Type", com::Variant(int32_t(xlPageBreakManual)));
    EXPECT_EQ(get(get(rows, u"Item", {com::Variant(int32_t(2))}), u"Type").ToI4(), xlPageBreakManual);
    const com::Variant columns = get(sheet, u"VPageBreaks");
    ASSERT_EQ(get(columns, u"Count").ToI4(), 1);
    // Columns A to H fit the first page across, so the only vertical break is before column I,
    // number 9.
    EXPECT_EQ(get(get(get(columns, u"Item", {com::Variant(int32_t(1))}), u"Location"), u"Column").ToI4(), 9);
    EXPECT_EQ(errorOf([&] { get(columns, u"Item", {com::Variant(int32_t(2))}); }), kSubscriptOutOfRange);

    // Moving the margin moves the breaks.
    put(setup, u"TopMargin", com::Variant(300.0));
    // A 300-point top margin leaves room for 29 rows after row 21 instead of 44, so the automatic
    // break moves from 65 to 50. The rows collection fetched before the change reports the new
    // place.
    EXPECT_EQ(get(get(get(rows, u"Item", {com::Variant(int32_t(2))}), u"Location"), u"Row").ToI4(), 21 + 29);
}

TEST_F(WorkbookTest, PasswordsAndDamagedFilesFailAsExcelFails)
{
    const auto encrypted = dir / "secret.xlsx";
    // The fixture's bytes are encrypted under a password, so the open helper's default password
    // cannot open the file, while the right one opens it and reports HasPassword.
    testing::writeFile(encrypted, testing::encryptAgile(fixtureWorkbook().bytes(), u"open sesame", 100));
    EXPECT_EQ(errorOf([&] { open(encrypted); }), kExcelError);
    EXPECT_EQ(get(open(encrypted, u"open sesame"), u"HasPassword").ToBool(), true);

    const auto damaged = dir / "damaged.xls";
    corvane::test::TempDir().write("x", "");
    std::vector<uint8_t> bytes = fixtureWorkbook().bytes();
    // Cutting the file to a third of its bytes leaves a workbook the host rejects, and the error
    // description must name the file.
    bytes.resize(bytes.size() / 3);
    testing::writeFile(damaged, bytes);
    try {
        open(damaged);
        FAIL();
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Error(), kExcelError);
        EXPECT_NE(e.Description().find("damaged.xls"), std::string::npos);
    }
    EXPECT_EQ(errorOf([&] { open(dir / "missing.xlsx"); }), kExcelError);
    EXPECT_EQ(errorOf([&] { put(app, u"ActivePrinter", com::Variant(u"No Such Printer")); }), kExcelError);
}

} // namespace
} // namespace corvane::office::excel
