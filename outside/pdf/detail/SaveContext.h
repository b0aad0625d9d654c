#pragma once
// What the parts of a document need while they write themselves into the file being saved.

#include <ctime>
#include <vector>

#include <qpdf/QPDF.hh>

#include "outside/pdf/Destination.h"

namespace pdf {
class CPDFDocument;
class CPDFPageBase;
}

namespace pdf::detail {

class SaveContext {
public:
    SaveContext(QPDF& pdf, const CPDFDocument& document) : pdf(pdf), document(document) {}

    // The page object of `page`; a null object when the page is not in the document.
    QPDFObjectHandle pageObject(const CPDFPageBase* page) const;
    // The form XObject drawn under `id` (AppearanceCanvas::add).
    QPDFObjectHandle appearance(int id) const;
    // An explicit destination array; a destination without a page leads to `ownPage`. A null
    // object when neither page is in the document.
    QPDFObjectHandle destination(const CPDFDestination& destination,
                                 const CPDFPageBase* ownPage) const;

    QPDF& pdf;
    const CPDFDocument& document;
    std::vector<QPDFObjectHandle> pages;       // by page index
    std::vector<QPDFObjectHandle> appearances; // by appearance id
};

} // namespace pdf::detail
