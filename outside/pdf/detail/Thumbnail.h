#pragma once
// Page thumbnails: the page's visible area played again, small, as an image of the document.

#include <qpdf/QPDF.hh>

#include "outside/pdf/Page.h"

namespace pdf::detail {

// An RGB image of the page's crop box fitting in the asked size (96 × 96 pixels when a side is
// not given); a null object when the page's metafile can no longer be read.
QPDFObjectHandle makeThumbnail(QPDF& pdf, const CPDFPage& page, const CThumbnailInfo& info);

} // namespace pdf::detail
