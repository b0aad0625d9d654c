/*
 * Builds the point geometry of one worksheet and answers position queries against it. The
 * constructor measures the default font's widest digit, derives the default column width and row
 * height, finds the last cell that shows something, and fills two prefix-sum tables of column left
 * edges and row tops. The tables cover the used and sized area plus a margin; the lookups read
 * them directly and extrapolate past their end with the default size, so any row or column up to
 * the sheet's limits has a position. Widths and heights are differences of neighbouring edges, and
 * columnAt and rowAt invert the tables by binary search.
 */
#include "outside/office/excel/layout/SheetGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/Font.h"

namespace corvane::office::excel {

namespace {

// Rows and columns past the last one that has its own size keep the default: tables stop there.
constexpr int kMargin = 256;

} // namespace

SheetGeometry::SheetGeometry(const Workbook& book, const Sheet& sheet) : sheet_(sheet)
{
    const Font& font = book.defaultFont();
    // The default font's point size in whole pixels at 96 dpi, never below one: 11 points gives
    // round(14.67) = 15 pixels.
    const int pixels = std::max(1, int(std::lround(font.size * 96.0 / 72.0)));
    const gdi::Font screen(gdi::LogFont{.height = -pixels, .weight = font.bold ? 700 : 400,
                                        .italic = uint8_t(font.italic), .faceName = font.name});
    double widest = 0;
    // The widest of the ten digit advances; the 0.05 tolerance lets 6.97 count as 7 while 6.9
    // still floors to 6.
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, screen.exactAdvance(d));
    // Screen fonts are hinted to whole pixels, which rounds digit widths down.
    mdw_ = std::max(1, int(std::floor(widest + 0.05)));

    if (sheet.defaultColumnWidth) {
        defaultWidth_ = widthOfCharacters(*sheet.defaultColumnWidth);
    } else {
        // The base width plus five pixels of padding, rounded up to a multiple of eight pixels.
        const int px = int(std::ceil((sheet.baseColumnWidth * mdw_ + 5) / 8.0) * 8);
        defaultWidth_ = px * 0.75;
    }
    if (sheet.defaultRowHeight) {
        defaultHeight_ = *sheet.defaultRowHeight;
    } else {
        // The default font's cell in whole pixels and two more.
        defaultHeight_ = (screen.metrics().height + 2) * 0.75;
    }

    // lastColumn and lastRow track how far stored sizes reach; a column range running to the
    // sheet's last column counts only by its first column, so it does not stretch the tables to
    // the full width.
    int lastColumn = 1, lastRow = 1;
    for (const ColumnRange& c : sheet.columns)
        if (c.last < kMaxColumns)
            lastColumn = std::max(lastColumn, c.last);
        else
            lastColumn = std::max(lastColumn, c.first);
    int usedColumn = 1, usedRow = 1;
    // Cells print when they show something: a value, a fill or a border (an alignment or a
    // font alone does not reach the paper).
    for (const auto& [r, row] : sheet.rows) {
        for (const auto& [c, cell] : row.cells) {
            const CellStyle& style = book.styleOf(cell);
            if (cell.type != Cell::Type::Empty || style.fill || style.left.style || style.right.style ||
                style.top.style || style.bottom.style) {
                usedRow = std::max(usedRow, r);
                usedColumn = std::max(usedColumn, c);
                showsAnything_ = true;
            }
        }
        // Every stored row extends the sized extent, even one whose cells show nothing.
        lastRow = std::max(lastRow, r);
    }
    // Merges extend the used area to their bottom-right corner without marking the sheet as
    // showing anything.
    for (const RangeRef& m : sheet.merges) {
        usedRow = std::max(usedRow, m.last.row);
        usedColumn = std::max(usedColumn, m.last.column);
    }
    auto object = [&](const Anchor& a) {
        showsAnything_ = true;
        usedRow = std::max(usedRow, a.cell.row);
        usedColumn = std::max(usedColumn, a.cell.column);
    };
    for (const FormControl& c : sheet.controls)
        if (c.visible && c.printed) object(c.to);
    for (const PictureObject& p : sheet.pictures)
        object(p.to);
    lastUsed_ = {usedRow, usedColumn};

    // Example: used column 10 and no wider sized range give tables of 10 + 256 = 266 columns.
    lastColumn = std::min(kMaxColumns, std::max(lastColumn, usedColumn) + kMargin);
    lastRow = std::min(kMaxRows, std::max(lastRow, usedRow) + kMargin);
    std::vector<double> widths(size_t(lastColumn) + 1, defaultWidth_);
    for (const ColumnRange& c : sheet.columns)
        for (int col = c.first; col <= std::min(c.last, lastColumn); ++col)
            widths[size_t(col)] = c.hidden ? 0 : (c.width ? widthOfCharacters(*c.width) : defaultWidth_);
    // columnLeft_[1] is 0 and columnLeft_[c + 1] is the right edge of column c, so the last entry
    // is the right edge of the last tabled column.
    columnLeft_.assign(size_t(lastColumn) + 2, 0);
    for (int col = 1; col <= lastColumn; ++col)
        columnLeft_[size_t(col) + 1] = columnLeft_[size_t(col)] + widths[size_t(col)];
    rowTop_.assign(size_t(lastRow) + 2, 0);
    for (int r = 1; r <= lastRow; ++r) {
        double h = defaultHeight_;
        if (auto it = sheet.rows.find(r); it != sheet.rows.end())
            h = it->second.hidden ? 0 : it->second.height.value_or(defaultHeight_);
        rowTop_[size_t(r) + 1] = rowTop_[size_t(r)] + h;
    }
}

// Example: 8.43 stored characters with a 7-pixel digit: (2158.08 + 18) / 256 × 7 = 59.5, floored
// to 59 pixels, which is 44.25 points.
double SheetGeometry::widthOfCharacters(double stored) const
{
    if (stored <= 0)
        return 0;
    const double px = std::floor((256 * stored + std::floor(128.0 / mdw_)) / 256 * mdw_);
    return px * 0.75;
}

double SheetGeometry::columnLeft(int column) const
{
    column = std::clamp(column, 1, kMaxColumns + 1);
    const int known = int(columnLeft_.size()) - 1; // columnLeft_[known] is the right edge of the last
    if (column <= known)
        return columnLeft_[size_t(column)];
    return columnLeft_[size_t(known)] + double(column - known) * defaultWidth_;
}

double SheetGeometry::rowTop(int row) const
{
    row = std::clamp(row, 1, kMaxRows + 1);
    const int known = int(rowTop_.size()) - 1;
    if (row <= known)
        return rowTop_[size_t(row)];
    return rowTop_[size_t(known)] + double(row - known) * defaultHeight_;
}

double SheetGeometry::columnWidth(int column) const
{
    return columnLeft(column + 1) - columnLeft(column);
}

double SheetGeometry::rowHeight(int row) const
{
    return rowTop(row + 1) - rowTop(row);
}

int SheetGeometry::columnAt(double x) const
{
    // upper_bound finds the first edge beyond x, so a position on a shared edge goes to the later
    // column, skipping hidden zero-width ones. Past the table, whole default widths are counted:
    // table end 1000, default 48 and x = 1100 give known + 3.
    const int known = int(columnLeft_.size()) - 2;
    if (x < columnLeft_[size_t(known) + 1]) {
        auto it = std::upper_bound(columnLeft_.begin() + 1, columnLeft_.end(), x);
        return std::clamp(int(it - columnLeft_.begin()) - 1, 1, known);
    }
    const int beyond = int((x - columnLeft_[size_t(known) + 1]) / defaultWidth_);
    return std::min(kMaxColumns, known + 1 + beyond);
}

int SheetGeometry::rowAt(double y) const
{
    const int known = int(rowTop_.size()) - 2;
    if (y < rowTop_[size_t(known) + 1]) {
        auto it = std::upper_bound(rowTop_.begin() + 1, rowTop_.end(), y);
        return std::clamp(int(it - rowTop_.begin()) - 1, 1, known);
    }
    const int beyond = int((y - rowTop_[size_t(known) + 1]) / defaultHeight_);
    return std::min(kMaxRows, known + 1 + beyond);
}

} // namespace corvane::office::excel
