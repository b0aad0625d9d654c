/*
 * Collects appearances as pages of one CairoPdf, which is made on the first add. Each id is the
 * page index at that moment, so the forms returned by importInto line up with the ids. source_
 * keeps the file read back open while the target copies its forms.
 */
#include "outside/pdf/detail/AppearanceCanvas.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf::detail {

AppearanceCanvas::AppearanceCanvas(const CPDFDocument& document, const std::tm& saveTime)
    : document_(document), saveTime_(saveTime)
{}

int AppearanceCanvas::add(double width, double height, const std::function<void(cairo_t*)>& draw)
{
    if (!file_)
        file_ = std::make_unique<CairoPdf>();
    // The page count before adding is the new page's index: 0, 1, 2, …
    const int id = file_->pageCount();
    file_->addPage(width, height, draw);
    return id;
}

std::vector<QPDFObjectHandle> AppearanceCanvas::importInto(QPDF& target)
{
    std::vector<QPDFObjectHandle> forms;
    if (!file_)
        return forms;
    file_->finish();
    source_ = file_->open();
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source_).getAllPages()) {
        QPDFObjectHandle form = page.getFormXObjectForPage();
        forms.push_back(target.copyForeignObject(form));
    }
    return forms;
}

} // namespace pdf::detail
