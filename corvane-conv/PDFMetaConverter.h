#pragma once
// Adds what the meta-job records to a document whose pages are the printed pages. Each step
// reads one part of the meta-job and hands it to the PDF library; positions on printed pages are
// placed with PlaceOnPage.

#include "corvane-conv/MetaJobReader.h"
#include "outside/pdf/Pdf.h"

#include <string>
#include <vector>

namespace corvane::conv {

struct IStopThread;

// A printed page in PDF terms: its page, the height T of its crop box and its offsets.
struct PagePlacement {
    pdf::CPDFPage* page = nullptr;
    double height = 0;
    double dx = 0, dy = 0;
};

class CPDFMetaConverter {
public:
    CPDFMetaConverter(pdf::CPDFDocument* document, CMetaJobReader* reader, const IStopThread* stop);

    // The document's font embedding from the profile.
    void ApplyFontEmbedding();
    // The steps, in order, stopping early when asked; a failure ends them and is reported on the
    // debug output only, so that what was added so far is still saved.
    void AddMetaInfo();

    void AddDocumentInfo();
    void AddLinks();
    void AddBookmarks();
    void ApplyDocumentSettings();
    void AddWatermarks();
    void AddComments();
    void AddRevisions();
    void AddFootnotes();
    void AddFormFields();

    // Offsets of the page with 0-based document index `index`, set when it was trimmed.
    void SetPageOffsets(int index, double dx, double dy);
    double HorizontalOffset(int index) const;
    double VerticalOffset(int index) const;

    bool Stopped() const;

private:
    enum class NoteKind { Comment, Revision, Footnote };
    void AddNotes(const MetaNoteList& list, NoteKind kind);
    pdf::CPDFOutlineItem* CreateOutlineItem(const MetaBookmark& bookmark);
    void AddWatermark(pdf::CPDFPage& page);

    // The document's page for a 1-based page number; null when there is none.
    pdf::CPDFPage* PageAt(int pageNumber) const;
    PagePlacement Placement(pdf::CPDFPage* page) const;
    static pdf::CRectF Place(const PagePlacement& placement, const MetaPosition& position);

    std::vector<double> horizontalOffsets_;
    std::vector<double> verticalOffsets_;
    pdf::CPDFDocument* document_;
    CMetaJobReader* reader_;
    const IStopThread* stop_;
    std::vector<pdf::CPDFControl*> radioButtons_; // switched on once every field exists
};

} // namespace corvane::conv
