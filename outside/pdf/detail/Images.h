#pragma once
// The document's image options applied to every image of the file: reduction of the pixel size and
// re-encoding (lossless or JPEG).

#include <qpdf/QPDF.hh>

#include "outside/pdf/Records.h"

namespace pdf::detail {

// Images that are not 8-bit RGB or grey (indexed, CMYK, 1-bit masks …) are left as they are.
void processImages(QPDF& pdf, const CPDFDocumentInfo& info);

} // namespace pdf::detail
