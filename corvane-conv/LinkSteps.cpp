// Links: one link annotation per link of the meta-job, to an address or to a place in the document.

#include "corvane-conv/PDFMetaConverter.h"

namespace corvane::conv {

void CPDFMetaConverter::AddLinks() {
    // The loop returns at the first true Stopped() check. Links on missing pages are skipped.
    for (const MetaLink& link : reader_->GetLinks()) {
        if (Stopped()) return;
        pdf::CPDFPage* page = PageAt(link.location.pageNumber);
        if (!page) continue;
        const PagePlacement placement = Placement(page);

        // Created with an empty rectangle, then given its real one from the link's location.
        auto* annotation =
            new (document_, nullptr) pdf::CPDFLinkAnnotation(pdf::CRectF(0, 0, 0, 0));
        annotation->set_Rect(Place(placement, link.location));
        annotation->address = link.url;
        annotation->set_Width(1.0);
        annotation->set_Visible(0);
        annotation->set_HMode(pdf::pdfHighlightInvert);
        // A non-zero toURL makes a URI action that uses address; otherwise the link gets a GoTo
        // action to its destination page.
        if (link.toURL != 0) {
            annotation->actionKind = pdf::pdfActionURI;
        } else {
            annotation->actionKind = pdf::pdfActionGoTo;
            pdf::CPDFPage* target = PageAt(link.destination.pageNumber);
            pdf::CPDFDestination& destination = annotation->destination;
            destination.zoom = 0;
            destination.page = target;
            destination.fitKind = pdf::pdfFitXYZ;
            if (target) {
                // The target point moves with the link's own page's offsets.
                PagePlacement targetPlacement = Placement(target);
                targetPlacement.dx = placement.dx;
                targetPlacement.dy = placement.dy;
                const pdf::CRectF r = Place(targetPlacement, link.destination);
                destination.left = r.left;
                destination.right = r.right;
                destination.top = r.top;
                destination.bottom = r.bottom;
            } else {
                // No such page: the link's own area, unmoved.
                const double t = placement.height;
                destination.left = link.location.left;
                destination.right = link.location.right;
                // Top and bottom are flipped against the page height, so a height of 800 and a top
                // of 100 give 700.
                destination.top = t - link.location.top;
                destination.bottom = t - link.location.bottom;
            }
        }
        // The annotation is inserted even when the target page does not exist.
        page->InsertAnnotation(annotation, nullptr);
    }
}

} // namespace corvane::conv
