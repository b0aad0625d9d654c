/*
 * Maps pages, appearance ids and destinations to the qpdf objects written for them, with null for
 * anything out of range. destination builds an explicit destination array, the page first and then
 * the fit name and its numbers, and falls back to /Fit when the rectangle is all zero.
 */
#include "outside/pdf/detail/SaveContext.h"

#include <algorithm>

#include "outside/pdf/Document.h"

namespace pdf::detail {

QPDFObjectHandle SaveContext::pageObject(const CPDFPageBase* page) const
{
    // A null page, one the document does not index, or one beyond the pages written gives null.
    const int index = page ? document.GetPageIndex(page) : -1;
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        return QPDFObjectHandle::newNull();
    return pages[static_cast<size_t>(index)];
}

QPDFObjectHandle SaveContext::appearance(int id) const
{
    if (id < 0 || static_cast<size_t>(id) >= appearances.size())
        return QPDFObjectHandle::newNull();
    return appearances[static_cast<size_t>(id)];
}

QPDFObjectHandle SaveContext::destination(const CPDFDestination& d,
                                          const CPDFPageBase* ownPage) const
{
    // A destination without its own page points at the page holding it; with neither known, the
    // null goes back for the caller to handle.
    QPDFObjectHandle page = pageObject(d.page ? d.page : ownPage);
    if (page.isNull())
        return page;
    // Numbers are written with two decimals, trailing zeros trimmed.
    auto real = [](double v) { return QPDFObjectHandle::newReal(v, 2, true); };
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    array.appendItem(page);
    // Corners are ordered whichever way they were given. Example: top 100 and bottom 700 give
    // bottom 100 and top 700.
    const double left = std::min(d.left, d.right), right = std::max(d.left, d.right);
    const double bottom = std::min(d.top, d.bottom), top = std::max(d.top, d.bottom);
    const bool zeroRect = d.left == 0 && d.right == 0 && d.top == 0 && d.bottom == 0;
    switch (d.fitKind) {
    case pdfFitWidth:
        array.appendItem(QPDFObjectHandle::newName("/FitH"));
        array.appendItem(real(top));
        break;
    case pdfFitHeight:
        array.appendItem(QPDFObjectHandle::newName("/FitV"));
        array.appendItem(real(left));
        break;
    case pdfFitXYZ:
        if (zeroRect) {
            array.appendItem(QPDFObjectHandle::newName("/Fit"));
            break;
        }
        array.appendItem(QPDFObjectHandle::newName("/XYZ"));
        array.appendItem(real(left));
        array.appendItem(real(top));
        // In /XYZ a null zoom leaves the viewer's zoom unchanged; a zero or negative zoom is
        // written that way.
        array.appendItem(d.zoom > 0 ? real(d.zoom) : QPDFObjectHandle::newNull());
        break;
    case pdfFitRectangle:
        if (zeroRect) {
            array.appendItem(QPDFObjectHandle::newName("/Fit"));
            break;
        }
        array.appendItem(QPDFObjectHandle::newName("/FitR"));
        for (double v : {left, bottom, right, top})
            array.appendItem(real(v));
        break;
    case pdfFitBounds: array.appendItem(QPDFObjectHandle::newName("/FitB")); break;
    default: array.appendItem(QPDFObjectHandle::newName("/Fit")); break;
    }
    return array;
}

} // namespace pdf::detail
