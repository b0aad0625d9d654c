/*
 * Checks column letters, cell and range parsing, sheet-qualified ranges and formatting against the
 * forms the spreadsheet writes. The cases cover the bounds at column XFD and at the last row,
 * corners written in reverse order, whole rows or columns that run to kMaxColumns or kMaxRows,
 * doubled quotes in a quoted sheet name collapsing to one, and a leading equals sign being
 * accepted.
 */
#include "outside/office/excel/model/CellAddress.h"

#include <gtest/gtest.h>

namespace corvane::office::excel {
namespace {

TEST(CellAddressTest, ReferencesReadAndWriteAsExcelWritesThem)
{
    EXPECT_EQ(columnNumber("A"), 1);
    EXPECT_EQ(columnNumber("z"), 26);
    EXPECT_EQ(columnNumber("AA"), 27);
    EXPECT_EQ(columnNumber("XFD"), 16384);
    EXPECT_FALSE(columnNumber("XFE"));
    EXPECT_FALSE(columnNumber("A1"));
    EXPECT_EQ(columnLetters(703), "AAA");

    EXPECT_EQ(parseCell("$B$4"), (CellRef{4, 2}));
    EXPECT_FALSE(parseCell("B0"));
    EXPECT_FALSE(parseCell("B1048577"));
    // The corners come back ordered, top-left first, whatever order the text gives them in.
    EXPECT_EQ(parseRange("C7:A1"), (RangeRef{{1, 1}, {7, 3}}));
    EXPECT_EQ(parseRange("3:5"), (RangeRef{{3, 1}, {5, kMaxColumns}}));
    EXPECT_EQ(parseRange("B:D"), (RangeRef{{1, 2}, {kMaxRows, 4}}));
    EXPECT_FALSE(parseRange("A1:3"));

    const auto quoted = parseSheetRange(u"'Q1 ''23'!$A$1:$B$2");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->sheet, u"Q1 '23");
    EXPECT_EQ(quoted->range, (RangeRef{{1, 1}, {2, 2}}));
    EXPECT_EQ(parseSheetRange(u"=Sheet2!B4")->sheet, u"Sheet2");
    EXPECT_EQ(parseSheetRange(u"B4")->sheet, u"");
    EXPECT_FALSE(parseSheetRange(u"Sheet2!"));

    EXPECT_EQ(formatRange({{1, 1}, {2, 28}}), "$A$1:$AB$2");
    EXPECT_EQ(formatCell({4, 2}, false), "B4");
}

} // namespace
} // namespace corvane::office::excel
