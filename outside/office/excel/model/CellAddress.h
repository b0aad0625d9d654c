#pragma once
// Cell and range references as Excel writes them: "B4", "$B$4", "A1:C7", "Sheet2!B4",
// "'My Sheet'!$A$1:$B$2". Rows and columns count from 1; Excel's grid is 1,048,576 rows by
// 16,384 columns.

#include <optional>
#include <string>
#include <string_view>

namespace corvane::office::excel {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct CellRef {
    int row = 1;
    int column = 1;
    bool operator==(const CellRef&) const = default;
};

struct RangeRef {
    CellRef first;
    CellRef last;
    bool contains(CellRef c) const
    {
        return c.row >= first.row && c.row <= last.row && c.column >= first.column && c.column <= last.column;
    }
    bool operator==(const RangeRef&) const = default;
};

// "A" is 1, "Z" 26, "AA" 27; none for anything else or past XFD.
std::optional<int> columnNumber(std::string_view letters);
std::string columnLetters(int column);

std::optional<CellRef> parseCell(std::string_view text);
// A cell or a range of cells ("A1", "A1:B2", "B2:A1" is put in order); whole rows or columns
// ("3:5", "B:D") span the grid.
std::optional<RangeRef> parseRange(std::string_view text);

// A reference with an optional sheet name ("Sheet2!B4", "'Q1 ''23'!A1:B2").
struct SheetRange {
    std::u16string sheet; // empty when the reference names none
    RangeRef range;
};
std::optional<SheetRange> parseSheetRange(std::u16string_view text);

// "$B$4" (absolute) or "B4"; a range of more than one cell as "$A$1:$B$2".
std::string formatCell(CellRef c, bool absolute = true);
std::string formatRange(const RangeRef& r, bool absolute = true);

} // namespace corvane::office::excel
