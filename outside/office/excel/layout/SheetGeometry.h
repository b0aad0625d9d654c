#pragma once
// Where a worksheet's cells are, in points from the sheet's top-left corner, as Excel reports
// them through Range.Left, Top, Width and Height: column widths from the stored character widths
// and the maximum digit width of the workbook's default font (measured with the EMF player's
// faces), row heights from the rows or the sheet's default, hidden rows and columns of no size.

#include <vector>

#include "outside/office/excel/model/Workbook.h"

namespace corvane::office::excel {

class SheetGeometry {
public:
    SheetGeometry(const Workbook& book, const Sheet& sheet);

    double columnWidth(int column) const;
    double rowHeight(int row) const;
    double columnLeft(int column) const; // the left edge of `column`
    double rowTop(int row) const;
    // The column (row) whose span holds x (y); positions past the grid give the last one.
    int columnAt(double x) const;
    int rowAt(double y) const;

    double left(const Anchor& a) const { return columnLeft(a.cell.column) + a.dx; }
    double top(const Anchor& a) const { return rowTop(a.cell.row) + a.dy; }

    // The maximum digit width of the default font in pixels at 96 dpi (7 for Calibri 11).
    int maxDigitWidth() const { return mdw_; }
    // A column width in characters as stored, turned into points.
    double widthOfCharacters(double stored) const;
    // The last row and column that hold something (a value, a style, a merge, an object).
    CellRef lastUsed() const { return lastUsed_; }
    // Whether any cell shows something or any object prints (a whole workbook's printout leaves
    // such sheets out).
    bool showsAnything() const { return showsAnything_; }

private:
    const Sheet& sheet_;
    int mdw_ = 7;
    double defaultWidth_ = 48;  // points
    double defaultHeight_ = 15; // points
    std::vector<double> columnLeft_; // prefix sums, index = column (1-based), size = columns + 2
    std::vector<double> rowTop_;
    CellRef lastUsed_{1, 1};
    bool showsAnything_ = false;
};

} // namespace corvane::office::excel
