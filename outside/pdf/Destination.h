#pragma once
// Where a link or an outline item leads: a page, the way the viewer fits it, a rectangle on it.

namespace pdf {

class CPDFPageBase;

// How the target page is shown.
enum PDFDestinationFit {
    pdfFitPage = 0,       // the whole page (/Fit)
    pdfFitWidth = 1,      // page width, `top` at the top of the window (/FitH)
    pdfFitHeight = 2,     // page height, `left` at the left of the window (/FitV)
    pdfFitXYZ = 3,        // `left`, `top` at the window's top-left corner, zoom kept (/XYZ);
                          // an all-zero rectangle shows the whole page
    pdfFitRectangle = 4,  // the rectangle fills the window (/FitR)
    pdfFitBounds = 5,     // the bounding box of the page's content (/FitB)
};

struct CPDFDestination {
    CPDFPageBase* page = nullptr; // none: see the owner (a link then leads to its own page)
    int fitKind = pdfFitXYZ;
    double left = 0, right = 0, top = 0, bottom = 0;
    double zoom = 0; // pdfFitXYZ only: magnification (1 = 100 %); 0 keeps the viewer's zoom
};

} // namespace pdf
