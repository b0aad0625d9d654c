#pragma once
// Appearances (of fields, notes and watermarks) drawn with cairo as pages of one file, so that they
// share font subsets, and turned into form XObjects of the document being saved.

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "outside/pdf/detail/CairoPdf.h"

namespace pdf {
class CPDFDocument;
}

namespace pdf::detail {

class AppearanceCanvas {
public:
    AppearanceCanvas(const CPDFDocument& document, const std::tm& saveTime);

    // Draws one appearance of width × height points (cairo coordinates from its top-left corner)
    // and returns its id.
    int add(double width, double height, const std::function<void(cairo_t*)>& draw);
    // Ends drawing; the form XObject of every id, made in `target`. Keep this object alive until
    // `target` has been written: the forms' data are read from here.
    std::vector<QPDFObjectHandle> importInto(QPDF& target);

    const CPDFDocument& document() const { return document_; }
    const std::tm& saveTime() const { return saveTime_; }

private:
    const CPDFDocument& document_;
    std::tm saveTime_;
    std::unique_ptr<CairoPdf> file_;
    std::unique_ptr<QPDF> source_;
};

} // namespace pdf::detail
