#pragma once
// How a worksheet is cut into printed pages, as Excel prints it: the print area (the defined name
// Print_Area, else everything from A1 to the last used cell), the print scale (the page setup's
// zoom, or the zoom that fits the area into the pages asked for), automatic breaks where the
// next row or column would leave the printable part of the page, manual breaks, and the order of
// the pages (down, then over; or over, then down).
//
// Printed pages carry the sheet scaled by the printer's rendering of Excel's points: 64/61 across
// and 187/192 down (page = (margin + offset in the band) x scale). HPageBreaks and VPageBreaks
// report exactly the breaks used here, so a page model built from them finds every cell on the
// page where it is drawn.

#include <functional>
#include <vector>

#include "outside/office/excel/layout/SheetGeometry.h"

namespace corvane::office::excel {

inline constexpr double kPrintScaleX = 64.0 / 61.0;
inline constexpr double kPrintScaleY = 187.0 / 192.0;

// The paper of a page-setup paper size, in points (portrait).
struct PaperSize {
    double width = 612, height = 792;
};
PaperSize paperSizeOf(int paperSize);

struct PrintLayout {
    RangeRef area;
    double zoom = 1;
    double paperWidth = 612, paperHeight = 792; // orientation applied
    std::vector<int> rowStarts;                 // first row of each band, top to bottom
    std::vector<bool> rowManual;                // whether that band starts at a manual break
    std::vector<int> columnStarts;
    std::vector<bool> columnManual;
    struct Page {
        size_t rowBand = 0, columnBand = 0;
    };
    std::vector<Page> pages; // in print order

    int rowEnd(size_t band) const { return band + 1 < rowStarts.size() ? rowStarts[band + 1] - 1 : area.last.row; }
    int columnEnd(size_t band) const
    {
        return band + 1 < columnStarts.size() ? columnStarts[band + 1] - 1 : area.last.column;
    }
};

PrintLayout paginate(const Workbook& book, int sheetIndex, const SheetGeometry& geometry);

// The area the sheet prints (its Print_Area, or A1 to the last used cell).
RangeRef printArea(const Workbook& book, int sheetIndex, const SheetGeometry& geometry);

} // namespace corvane::office::excel
