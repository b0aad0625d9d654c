/*
 * Works out how a sheet prints: paper size, print area, zoom, then where each page starts across
 * rows and columns, and the order the pages come out. paginate drives it: printArea picks the
 * area, paperSizeOf gives the paper in points, and bands runs once for rows and once for columns.
 * Pages are stored as row band and column band index pairs.
 */
#include "outside/office/excel/layout/Pagination.h"

#include <algorithm>
#include <cmath>

namespace corvane::office::excel {

PaperSize paperSizeOf(int paperSize)
{
    // Paper codes not listed here fall back to letter, 612 by 792 points.
    switch (paperSize) {
    case 3: return {792, 1224};        // tabloid
    case 4: return {1224, 792};        // ledger
    case 5: return {612, 1008};        // legal
    case 7: return {522, 756};         // executive
    case 8: return {841.89, 1190.55};  // A3
    case 9: return {595.28, 841.89};   // A4
    case 11: return {419.53, 595.28};  // A5
    case 12: return {708.66, 1000.63}; // B4 (JIS)
    case 13: return {515.91, 728.5};   // B5 (JIS)
    default: break;
    }
    return {612, 792}; // letter
}

RangeRef printArea(const Workbook& book, int sheetIndex, const SheetGeometry& geometry)
{
    // The localSheet check keeps only a print-area name scoped to this sheet.
    if (const DefinedName* n = book.findName(u"_xlnm.Print_Area", sheetIndex); n && n->localSheet == sheetIndex) {
        // The first area of a list ("Sheet1!$A$1:$D$20,Sheet1!$F$1:$G$5") prints here.
        std::u16string first = n->refersTo.substr(0, n->refersTo.find(u','));
        // An area that fails to parse falls through to the used range; the sheet part of the area
        // is not used.
        if (auto r = parseSheetRange(first))
            return r->range;
    }
    return {{1, 1}, geometry.lastUsed()};
}

namespace {

// Starts of bands over `first`..`last`, each holding at most `available` points of size.
void bands(int first, int last, double available, double zoom, const std::vector<int>& manual,
           const std::function<double(int)>& size, std::vector<int>& starts, std::vector<bool>& isManual)
{
    // starts always begins with first, and isManual runs parallel to it, so the first band is
    // never marked manual.
    starts = {first};
    isManual = {false};
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double s = size(i) * zoom;
        // A manual break at the first row or column is ignored, since no band can end before it;
        // binary_search needs manual sorted.
        const bool forced = i > first && std::binary_search(manual.begin(), manual.end(), i);
        // The tolerance keeps a row or column that fits exactly from spilling over through
        // rounding. An oversized item still gets a band: with 100 available and sizes 60, 60, 150,
        // bands start at the first, second and third items, and the last holds 150.
        if (i > starts.back() && (forced || used + s > available + 1e-6)) {
            starts.push_back(i);
            isManual.push_back(forced);
            used = 0;
        }
        used += s;
    }
}

} // namespace

PrintLayout paginate(const Workbook& book, int sheetIndex, const SheetGeometry& geometry)
{
    const Sheet& sheet = book.sheets.at(size_t(sheetIndex));
    const PageSetup& page = sheet.page;
    PrintLayout layout;
    layout.area = printArea(book, sheetIndex, geometry);
    const PaperSize paper = paperSizeOf(page.paperSize);
    layout.paperWidth = page.landscape ? paper.height : paper.width;
    layout.paperHeight = page.landscape ? paper.width : paper.height;

    // The printable part in sheet points: content ends where the page's margin begins.
    const double availableWidth = std::max(18.0, (layout.paperWidth - page.rightMargin) / kPrintScaleX - page.leftMargin);
    const double availableHeight = std::max(18.0, (layout.paperHeight - page.bottomMargin) / kPrintScaleY - page.topMargin);

    const RangeRef& a = layout.area;
    if (page.fitToPage) {
        const double width = geometry.columnLeft(a.last.column + 1) - geometry.columnLeft(a.first.column);
        const double height = geometry.rowTop(a.last.row + 1) - geometry.rowTop(a.first.row);
        double zoom = 1;
        // The zoom never goes above 1, and a fit count of 0 leaves that direction unconstrained.
        // Example: width 1000, 500 available, fitToWidth 1 gives 0.5; 0.503 would round down to
        // 0.50.
        if (page.fitToWidth > 0 && width > 0)
            zoom = std::min(zoom, availableWidth * page.fitToWidth / width);
        if (page.fitToHeight > 0 && height > 0)
            zoom = std::min(zoom, availableHeight * page.fitToHeight / height);
        // Whole percents, at least ten, rounded down so the pages asked for hold it all.
        layout.zoom = std::max(10.0, std::floor(zoom * 100 + 1e-9)) / 100;
    } else {
        // The setup's scale is a percent used as is, so 85 gives 0.85.
        layout.zoom = page.scale / 100.0;
    }

    bands(a.first.row, a.last.row, availableHeight, layout.zoom, sheet.rowBreaks,
          [&](int r) { return geometry.rowHeight(r); }, layout.rowStarts, layout.rowManual);
    bands(a.first.column, a.last.column, availableWidth, layout.zoom, sheet.columnBreaks,
          [&](int c) { return geometry.columnWidth(c); }, layout.columnStarts, layout.columnManual);

    // Over-then-down lists every column band of a row band before the next row band: with two
    // bands each way, (0,0), (0,1), (1,0), (1,1); otherwise (0,0), (1,0), (0,1), (1,1).
    if (page.overThenDown) {
        for (size_t r = 0; r < layout.rowStarts.size(); ++r)
            for (size_t c = 0; c < layout.columnStarts.size(); ++c)
                layout.pages.push_back({r, c});
    } else {
        for (size_t c = 0; c < layout.columnStarts.size(); ++c)
            for (size_t r = 0; r < layout.rowStarts.size(); ++r)
                layout.pages.push_back({r, c});
    }
    return layout;
}

} // namespace corvane::office::excel
