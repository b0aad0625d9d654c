#pragma once
// The PowerPoint meta importer. Slides are pages: all of them or a slide range chosen in the
// page-range dialog, printed in the range's order. Positions are slide coordinates, and the
// slide size goes into the meta-job as the page size. The run collects the links of text runs
// and of whole shapes, the slide comments and the document properties, hides the footer, date
// and slide number for printing unless the profile keeps them, prints with the job marker in an
// invisible text box on the first printed slide, and puts the print options, the footers and
// the comment display back. The walks live in PPLinks.cpp and PPComments.cpp.

#include "CORVANE/converters/MetaImporter.h"

#include <array>
#include <optional>
#include <vector>

namespace corvane::converters {

class CPPMetaImporter : public MetaImporter {
public:
    // Attaches to the document manager's presentation.
    explicit CPPMetaImporter(DocManager& manager);
    // Puts the presentation's Saved flag back.
    ~CPPMetaImporter() override;

    // The number of slides.
    int GetPageCount() override;
    void Attach() override;
    bool Prepare() override;
    bool ImportMetaInformation(ProgressSink* sink) override;
    void RestoreView() override;
    void FreezeView() override;

    // The source slides to print, in output order (a slide range); empty for all slides.
    const std::vector<int>& SlideList() const { return slideList_; }

protected:
    std::string_view ApplicationElement() const override { return "PowerPoint"; }

private:
    struct SavedFooters {
        com::ComPtr<com::IDispatch> headersFooters;
        std::array<std::optional<com::Variant>, 3> visible; // Footer, DateAndTime, SlideNumber
    };

    bool RunSteps();
    void CollectPageSize();
    bool CollectLinks();
    // The links of one shape: its text's runs, or the shape's own action.
    bool CollectShapeLinks(com::IDispatch* shape, int slide, int page);
    // Adds a link over `left, top, width, height` on `page` when its kind is enabled.
    void AddLink(const std::u16string& address, const std::u16string& subAddress, int slide, int page,
                 double left, double top, double width, double height);
    bool CollectComments();
    void HideFooters();
    void Print(const std::u16string& marker);
    // Everything the run changed, put back; a failure goes to the debugger output only.
    void Restore();

    std::optional<bool> saved_;
    std::vector<int> slideList_;
    com::ComPtr<com::IDispatch> printOptions_;
    std::optional<std::u16string> savedPrinter_;
    // Print options the printing sets: PrintInBackground, RangeType, OutputType, and the ranges.
    std::vector<std::pair<std::u16string_view, com::Variant>> savedPrintOptions_;
    std::optional<std::vector<std::pair<int, int>>> savedRanges_;
    std::vector<SavedFooters> savedFooters_;
    // PrintComments (version 10 and later) or DisplayComments (earlier), as it was.
    std::optional<com::Variant> savedCommentDisplay_;
    bool commentsOnPrintOptions_ = false;
    int slideCount_ = 0;
    int firstSlideNumber_ = 1;
    bool internalLinks_ = false, addressLinks_ = false;
};

} // namespace corvane::converters
