/*
 * Drives one PowerPoint conversion: it records the presentation's state, builds the meta job,
 * prints, and puts the state back. Prepare turns the profile's Pages choice into a slide list and
 * a page map. ImportMetaInformation runs RunSteps, which switches to the virtual printer, collects
 * the page size, properties, links and comments, hides footers, submits the job and prints with a
 * marker text box. Each change is recorded in a saved member before it is made. Restore writes
 * them back after every run, whether finished, cancelled or failed.
 */
#include "CORVANE/converters/powerpoint/PPMetaImporter.h"

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/JobMarker.h"
#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"

#include <chrono>
#include <thread>

namespace corvane::converters {

namespace {

// PowerPoint's constants.
constexpr int ppPrintAll = 1;
constexpr int ppPrintSlideRange = 4;
constexpr int ppPrintOutputSlides = 1;
constexpr int msoTextOrientationHorizontal = 1;

// The profile's Pages choices for PowerPoint.
constexpr int kAllSlides = 0;
constexpr int kSlideRange = 1;

// HideFooters and Restore index the saved visibility values by their position in this list.
constexpr std::u16string_view kFooterParts[] = {u"Footer", u"DateAndTime", u"SlideNumber"};

// Runs one step and logs a std::exception instead of letting it stop the steps after it.
template <class Step> void Unwind(const char* what, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        platform::outputDebugString(std::string("Exception occured CPPMetaImporter::") + what + ": " +
                                    DescribeException(e));
    }
}

} // namespace

CPPMetaImporter::CPPMetaImporter(DocManager& manager) : MetaImporter(manager) {
    // Called in the constructor, so this class's Attach runs and records the Saved flag.
    Attach();
}

CPPMetaImporter::~CPPMetaImporter() {
    try {
        // The value Attach read is written back, so the run's edits (marker box, print options,
        // footers) do not leave the flag changed.
        if (document_ && saved_) com::PutProperty(document_.get(), u"Saved", com::Variant::Bool(*saved_));
    } catch (const std::exception&) {
        // The presentation may be closed already.
    }
}

void CPPMetaImporter::Attach() {
    MetaImporter::Attach();
    // Read before this importer changes anything.
    if (document_) saved_ = com::GetProperty(document_.get(), u"Saved").ToBool();
}

int CPPMetaImporter::GetPageCount() {
    if (!document_) return 0;
    // Counts every slide, even when only a range is printed.
    return CollectionCount(HeldProperty(document_.get(), u"Slides").get());
}

void CPPMetaImporter::FreezeView() {
    if (application_) com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(0));
}

void CPPMetaImporter::RestoreView() {
    if (application_) com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(1));
}

bool CPPMetaImporter::Prepare() {
    // Clears the last run's range and map, so a failed Prepare leaves none behind.
    runError_.clear();
    slideList_.clear();
    pageMap_.clear();
    if (!MetaImporter::Prepare()) return false;
    const int pages = ProfileValue("Pages");
    const int count = GetPageCount();
    if (pages == kAllSlides) {
        pageMap_ = BuildPageMap(kAllPages, count);
        return true;
    }
    if (pages != kSlideRange) {
        runError_ = "The profile's slide choice " + std::to_string(pages) + " is neither all slides (0) nor a slide range (1)";
        return false;
    }
    std::u16string text = pageRange_;
    // The dialog's text replaces the range only when the dialog accepts it; otherwise the earlier
    // range is used.
    if (Dialogs().AskPageRange(text, &MetaImporter::IsPageRangeText)) pageRange_ = text;
    // A range whose first page is 0 fails without setting runError_.
    if (FirstRangePage(pageRange_) == 0) return false;
    slideList_ = RangePages(pageRange_, count);
    if (slideList_.empty()) {
        runError_ = "The slide range names no slide of the presentation";
        return false;
    }
    // The slide-to-printed-page map that the links and comments walks use.
    pageMap_ = BuildPageMap(kPageRange, count, pageRange_);
    return true;
}

bool CPPMetaImporter::ImportMetaInformation(ProgressSink* sink) {
    if (!document_ || !sink) return false;
    runError_.clear();
    submittedPath_.clear();
    sink_ = sink;
    const bool completed =
        GuardedRun(u"Exception occured CPPMetaImporter::ImportMetaInformation", [&] { return RunSteps(); });
    // Always runs, whether RunSteps finished, returned false on a cancel or threw, so every
    // recorded change is put back.
    Restore();
    sink_ = nullptr;
    return completed;
}

bool CPPMetaImporter::RunSteps() {
    printOptions_ = HeldProperty(document_.get(), u"PrintOptions");
    // Saved before the change, so Restore can put the user's printer back.
    savedPrinter_ = com::GetProperty(printOptions_.get(), u"ActivePrinter").ToString();
    com::PutProperty(printOptions_.get(), u"ActivePrinter", com::Variant(VirtualPrinter()));
    // The slide count that every walk below uses.
    slideCount_ = GetPageCount();

    sink_->BeginImport();
    const std::u16string marker = CreateJobMarker();
    if (!Tick()) return false;
    // The same marker goes into the job and into the text box that Print puts on a printed slide.
    metaJob_->SetGuid(marker);

    // Runs before the links, whose internal targets need firstSlideNumber_.
    CollectPageSize();
    if (!Tick()) return false;
    if (!CollectDocumentProperties()) return false;
    if (!Tick()) return false;
    if (!CollectLinks()) return false;
    if (!Tick()) return false;
    if (!CollectComments()) return false;

    // A profile value of 1 for Other keeps the footers; any other value hides them.
    if (ProfileValue("Other") != 1) HideFooters();
    if (!Tick()) return false;
    SetOutputPathChecked();
    sink_->BeginPrint();
    // The job is submitted before the print it describes.
    SubmitMetaJob();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Print(marker);
    sink_->Finish();
    return true;
}

void CPPMetaImporter::CollectPageSize() {
    const auto pageSetup = HeldProperty(document_.get(), u"PageSetup");
    metaJob_->PageSize().SetWidth(com::GetProperty(pageSetup.get(), u"SlideWidth").ToR8());
    metaJob_->PageSize().SetHeight(com::GetProperty(pageSetup.get(), u"SlideHeight").ToR8());
    firstSlideNumber_ = com::GetProperty(pageSetup.get(), u"FirstSlideNumber").ToI4();
}

void CPPMetaImporter::HideFooters() {
    const auto slides = HeldProperty(document_.get(), u"Slides");
    // Every slide's footers are hidden, not only those of the printed slides.
    for (int i = 1; i <= slideCount_; ++i) {
        SavedFooters saved;
        saved.headersFooters = HeldProperty(CollectionItem(slides.get(), i).get(), u"HeadersFooters");
        for (size_t k = 0; k < saved.visible.size(); ++k) {
            const auto part = HeldProperty(saved.headersFooters.get(), kFooterParts[k]);
            saved.visible[k] = com::GetProperty(part.get(), u"Visible");
        }
        // Saved whole before anything changes, so that the restore puts back what was there.
        savedFooters_.push_back(saved);
        for (auto name : kFooterParts)
            com::PutProperty(HeldProperty(saved.headersFooters.get(), name).get(), u"Visible", com::Variant(0));
    }
}

void CPPMetaImporter::Print(const std::u16string& marker) {
    const bool range = ProfileValue("Pages") == kSlideRange;
    // The marker goes on the first printed slide: the range list's first entry, or slide 1 when
    // all slides print.
    const int markerSlide = range ? slideList_.front() : 1;
    const auto slides = HeldProperty(document_.get(), u"Slides");
    const auto shapes = HeldProperty(CollectionItem(slides.get(), markerSlide).get(), u"Shapes");
    // A 1 × 1 box at left -40 ends at -39, so it lies wholly left of the slide's left edge.
    const auto box = HeldObject(com::CallMethod(shapes.get(), u"AddTextbox",
                                                {com::Variant(msoTextOrientationHorizontal), com::Variant(-40.0),
                                                 com::Variant(0.0), com::Variant(1.0), com::Variant(1.0)}));
    try {
        const auto frame = HeldProperty(box.get(), u"TextFrame");
        // With AutoSize off, the box stays 1 × 1 once the text is in.
        com::PutProperty(frame.get(), u"AutoSize", com::Variant(0));
        com::PutProperty(HeldProperty(frame.get(), u"TextRange").get(), u"Text", com::Variant(marker));
        com::PutProperty(HeldProperty(box.get(), u"Fill").get(), u"Visible", com::Variant(0));
        com::PutProperty(HeldProperty(box.get(), u"Line").get(), u"Visible", com::Variant(0));

        Step(0.15);
        // The options printing sets are the user's: they come back with the restore.
        for (auto name : {u"PrintInBackground", u"RangeType", u"OutputType"})
            savedPrintOptions_.emplace_back(name, com::GetProperty(printOptions_.get(), name));
        // Printing in the foreground, so that PrintOut finishes before the marker box is deleted
        // below.
        com::PutProperty(printOptions_.get(), u"PrintInBackground", com::Variant(0));
        TellPrinterResolution();
        Step(0.1);
        com::PutProperty(printOptions_.get(), u"RangeType", com::Variant(range ? ppPrintSlideRange : ppPrintAll));
        if (range) {
            const auto ranges = HeldProperty(printOptions_.get(), u"Ranges");
            std::vector<std::pair<int, int>> before;
            const int count = CollectionCount(ranges.get());
            for (int i = 1; i <= count; ++i) {
                const auto item = CollectionItem(ranges.get(), i);
                before.emplace_back(com::GetProperty(item.get(), u"Start").ToI4(),
                                    com::GetProperty(item.get(), u"End").ToI4());
            }
            // The user's ranges are saved only now, just before ClearAll replaces them.
            savedRanges_ = std::move(before);
            com::CallMethod(ranges.get(), u"ClearAll");
            // Each chosen slide is added as its own one-slide range.
            for (int slide : slideList_)
                com::CallMethod(ranges.get(), u"Add", {com::Variant(slide), com::Variant(slide)});
        }
        com::PutProperty(printOptions_.get(), u"OutputType", com::Variant(ppPrintOutputSlides));
        com::CallMethod(document_.get(), u"PrintOut");
        Step(0.45);
    } catch (...) {
        // The marker never stays in the user's presentation.
        Unwind("Print", [&] { com::CallMethod(box.get(), u"Delete"); });
        // Rethrown so that the run still fails after the cleanup.
        throw;
    }
    com::CallMethod(box.get(), u"Delete");
    Step(0.34);
}

void CPPMetaImporter::Restore() {
    // Each step runs through Unwind, so one failed restore does not skip the others.
    if (printOptions_) {
        if (savedPrinter_)
            Unwind("Restore", [&] { com::PutProperty(printOptions_.get(), u"ActivePrinter", com::Variant(*savedPrinter_)); });
        for (const auto& option : savedPrintOptions_)
            Unwind("Restore", [&] { com::PutProperty(printOptions_.get(), option.first, option.second); });
        if (savedRanges_)
            Unwind("Restore", [&] {
                const auto ranges = HeldProperty(printOptions_.get(), u"Ranges");
                com::CallMethod(ranges.get(), u"ClearAll");
                for (const auto& [start, end] : *savedRanges_)
                    com::CallMethod(ranges.get(), u"Add", {com::Variant(start), com::Variant(end)});
            });
    }
    // Only the visibility values that were read are written back.
    for (const SavedFooters& saved : savedFooters_)
        for (size_t k = 0; k < saved.visible.size(); ++k)
            if (saved.visible[k])
                Unwind("Restore", [&] {
                    com::PutProperty(HeldProperty(saved.headersFooters.get(), kFooterParts[k]).get(), u"Visible",
                                     *saved.visible[k]);
                });
    if (savedCommentDisplay_)
        Unwind("Restore", [&] {
            // Writes back the same switch that CollectComments turned off, chosen by the version
            // it recorded.
            if (commentsOnPrintOptions_)
                com::PutProperty(HeldProperty(document_.get(), u"PrintOptions").get(), u"PrintComments",
                                 *savedCommentDisplay_);
            else
                com::PutProperty(document_.get(), u"DisplayComments", *savedCommentDisplay_);
        });
    // Cleared so that a second Restore does nothing and the next run starts with no saved state.
    savedPrinter_.reset();
    savedPrintOptions_.clear();
    savedRanges_.reset();
    savedFooters_.clear();
    savedCommentDisplay_.reset();
    printOptions_ = {};
}

} // namespace corvane::converters
