#pragma once
// Draws one printed page of a worksheet: cell fills, gridlines when they print, borders, cell
// text in its font, alignment, wrapping and overflow into empty neighbours, merged cells,
// pictures, form controls that print, text boxes, and the header and footer texts with their
// codes (&P page, &N pages, &D date, &T time, &F file, &A sheet).

#include <functional>
#include <memory>
#include <string>

#include "outside/office/excel/layout/Pagination.h"
#include "outside/office/print/PageCanvas.h"

namespace corvane::office::excel {

struct PageContext {
    int pageNumber = 1; // as the header prints it
    int pageCount = 1;
    std::u16string fileName;
    std::u16string path;
};

// A picture part of the workbook, decoded (null when it is not one).
using PictureSource = std::function<std::shared_ptr<const print::Picture>(const std::string& part)>;

void paintPage(print::PageCanvas& canvas, const Workbook& book, int sheetIndex, const SheetGeometry& geometry,
               const PrintLayout& layout, size_t pageIndex, const PageContext& context, const PictureSource& pictures);

} // namespace corvane::office::excel
