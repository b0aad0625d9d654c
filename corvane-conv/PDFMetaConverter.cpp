/*
 * Holds the state the structure steps share: the document, the meta-job reader, the stop flag, and
 * the per-page offsets recorded while pages are trimmed. AddMetaInfo runs the steps in a fixed
 * order. A step maps each meta-job position to page space through PageAt, Placement and Place,
 * which use the trimmed page's crop height and its recorded offsets.
 */
#include "corvane-conv/PDFMetaConverter.h"

#include "corvane-conv/PDFConvert.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::conv {

CPDFMetaConverter::CPDFMetaConverter(pdf::CPDFDocument* document, CMetaJobReader* reader,
                                     const IStopThread* stop)
    : document_(document), reader_(reader), stop_(stop) {}

bool CPDFMetaConverter::Stopped() const {
    // Without a stop object the run is never stopped.
    return stop_ && stop_->stop.load(std::memory_order_relaxed);
}

void CPDFMetaConverter::ApplyFontEmbedding() {
    document_->embedFonts = reader_->GetProfile().GetInt("FontsEmbed");
}

void CPDFMetaConverter::AddMetaInfo() {
    using Step = void (CPDFMetaConverter::*)();
    static constexpr Step kSteps[] = {
        &CPDFMetaConverter::AddDocumentInfo, &CPDFMetaConverter::AddLinks,
        &CPDFMetaConverter::AddBookmarks,    &CPDFMetaConverter::ApplyDocumentSettings,
        &CPDFMetaConverter::AddWatermarks,   &CPDFMetaConverter::AddComments,
        &CPDFMetaConverter::AddRevisions,    &CPDFMetaConverter::AddFootnotes,
        &CPDFMetaConverter::AddFormFields,
    };
    try {
        // The stop request is checked only after each whole step, so a running step finishes
        // unless it checks on its own. An exception skips every later step.
        for (Step step : kSteps) {
            (this->*step)();
            if (Stopped()) return;
        }
    } catch (...) {
        platform::outputDebugString(u"Exception in CPDFMetaConverter::AddMetaInfo");
    }
}

void CPDFMetaConverter::SetPageOffsets(int index, double dx, double dy) {
    if (index < 0) return;
    // Grown with the pages actually added, so a page count the job merely claims costs nothing.
    if (static_cast<size_t>(index) >= horizontalOffsets_.size()) {
        // Both vectors grow together so that any index is valid in both. Setting index 3 on empty
        // vectors gives size 4, with indexes 0 to 2 left at 0.
        horizontalOffsets_.resize(static_cast<size_t>(index) + 1, 0.0);
        verticalOffsets_.resize(static_cast<size_t>(index) + 1, 0.0);
    }
    horizontalOffsets_[static_cast<size_t>(index)] = dx;
    verticalOffsets_[static_cast<size_t>(index)] = dy;
}

// Pages never trimmed, and negative indexes, read as offset 0.
double CPDFMetaConverter::HorizontalOffset(int index) const {
    return index >= 0 && static_cast<size_t>(index) < horizontalOffsets_.size()
               ? horizontalOffsets_[static_cast<size_t>(index)]
               : 0.0;
}

double CPDFMetaConverter::VerticalOffset(int index) const {
    return index >= 0 && static_cast<size_t>(index) < verticalOffsets_.size()
               ? verticalOffsets_[static_cast<size_t>(index)]
               : 0.0;
}

pdf::CPDFPage* CPDFMetaConverter::PageAt(int pageNumber) const {
    // Page number 0, which is what a missing position reads as, gives null.
    return pageNumber >= 1 ? document_->GetPage(pageNumber - 1) : nullptr;
}

PagePlacement CPDFMetaConverter::Placement(pdf::CPDFPage* page) const {
    PagePlacement p;
    p.page = page;
    p.height = page->GetPageBox("CropBox").Height;
    const int index = document_->GetPageIndex(page);
    p.dx = HorizontalOffset(index);
    p.dy = VerticalOffset(index);
    return p;
}

// The rectangle's x values are left + dx and right + dx, and its y values are height - top + dy
// and height - bottom + dy. For example, crop height 792, top 100, bottom 150 and dy 10 give y
// values 702 and 652, and left 72 with dx 5 gives 77.
pdf::CRectF CPDFMetaConverter::Place(const PagePlacement& p, const MetaPosition& position) {
    // Meta-job positions run downwards from the top of the page; PDF space runs upwards. The
    // box's X is not added: the offsets already say where the trimmed page lies.
    return pdf::CRectF(position.left + p.dx, position.right + p.dx, p.height - position.top + p.dy,
                       p.height - position.bottom + p.dy);
}

} // namespace corvane::conv
