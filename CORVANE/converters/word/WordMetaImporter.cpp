/*
 * Drives a Word document through a metadata import and a print. ImportMetaInformation clears the
 * undo stack, switches the active printer, freezes the screen and lifts protection and revision
 * tracking. RunSteps then collects properties and structure, submits the meta job and prints, with
 * a marker text box drawn on the first page that is printed. Afterwards the run's edits are taken
 * back with Undo, and the printer, the user's selection and screen updating are restored. The
 * constructor records the user's selection and the Saved flag, and the destructor writes that
 * Saved flag back.
 */
#include "CORVANE/converters/word/WordMetaImporter.h"

#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/JobMarker.h"
#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/converters/UserDialogs.h"
#include "CORVANE/converters/word/WordAutomation.h"
#include "CORVANE/converters/word/WordDocManager.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/Utf16.h"

#include <map>

namespace corvane::converters {

using namespace word;

namespace {

// Word's constants.
constexpr int wdGoToPage = 1;
constexpr int wdGoToFirst = 1;
constexpr int wdSeekMainDocument = 0;
constexpr int wdSeekCurrentPageHeader = 9;
constexpr int wdSeekCurrentPageFooter = 10;
constexpr int wdPrintAllDocument = 0;
constexpr int wdPrintRangeOfPages = 4;
constexpr int wdPrintDocumentContent = 0;
constexpr int wdColorIndexWhite = 8;
constexpr int msoTextOrientationHorizontal = 1;

// Undo steps taken at most when the run is unwound: Word answers false long before; the bound
// only keeps a host that always answers true from hanging the conversion.
constexpr int kMaxUndoSteps = 100000;

} // namespace

// Attach runs in the constructor, so the selection bounds and Saved flag are captured before any
// run edits the document.
CWordMetaImporter::CWordMetaImporter(DocManager& manager) : MetaImporter(manager) {
    Attach();
}

// Writing back the Saved flag read at Attach keeps the edits that were later undone from leaving
// the document marked changed. Errors are swallowed because an exception escaping a destructor
// would terminate the program.
CWordMetaImporter::~CWordMetaImporter() {
    try {
        if (document_ && saved_)
            com::PutProperty(document_.get(), u"Saved", com::Variant::Bool(*saved_));
        if (application_) com::CallMethod(application_.get(), u"ScreenRefresh");
    } catch (const std::exception&) {
        // The document or Word may be gone already.
    }
}

// Nothing is cached when the base found no application or document. Otherwise Word's Selection and
// the user's selection bounds are kept for RestoreView.
void CWordMetaImporter::Attach() {
    MetaImporter::Attach();
    if (!application_ || !document_) return;
    selection_ = Object(com::GetProperty(application_.get(), u"Selection"));
    saved_ = com::GetProperty(document_.get(), u"Saved").ToBool();
    selectionStart_ = com::GetProperty(selection_.get(), u"Start").ToI4();
    selectionEnd_ = com::GetProperty(selection_.get(), u"End").ToI4();
}

// Pairs with RestoreView, which turns ScreenUpdating back on.
void CWordMetaImporter::FreezeView() {
    if (application_) com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(0));
}

void CWordMetaImporter::RestoreView() {
    if (!application_) return;
    if (document_) {
        // The selection may have moved into another story or window: take Word's current one.
        selection_ = Object(com::GetProperty(application_.get(), u"Selection"));
        auto select = [&] {
            com::PutProperty(selection_.get(), u"Start", com::Variant(static_cast<uint32_t>(selectionStart_)));
            com::PutProperty(selection_.get(), u"End", com::Variant(static_cast<uint32_t>(selectionEnd_)));
        };
        select();
        // Moving brings the selection into view; it also collapses a selected range, so the
        // user's selection is put back once more.
        com::CallMethod(selection_.get(), u"MoveRight");
        com::CallMethod(selection_.get(), u"MoveLeft");
        select();
    }
    com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(1));
}

// Returns 0 without a document or selection. The selection first moves to the end of the story,
// with the view frozen around the move and restored after it. Only then is the built-in "Number of
// Pages" property read through Item. Each answer passes through Object, so an answer that is not
// an object throws.
int CWordMetaImporter::GetPageCount() {
    if (!document_ || !selection_) return 0;
    FreezeView();
    com::CallMethod(selection_.get(), u"EndKey", {com::Variant(wdStory)});
    RestoreView();
    const com::Variant properties = com::GetProperty(document_.get(), u"BuiltInDocumentProperties");
    const com::Variant pages =
        com::GetProperty(Object(properties).get(), u"Item", {com::Variant(u"Number of Pages")});
    return com::GetProperty(Object(pages).get(), u"Value").ToI4();
}

// Clears the previous error, then refuses two cases. The first is even pages asked of a one-page
// document, which also sets runError_. The second is a page range whose first page is 0 after the
// user has been offered the range. Otherwise pageMap_ is built from the page choice, the page
// count and the range.
bool CWordMetaImporter::Prepare() {
    runError_.clear();
    if (!MetaImporter::Prepare()) return false;
    const int pages = ProfileValue("Pages");
    const int count = GetPageCount();
    if (pages == kEvenPages && count == 1) {
        runError_ = "The document has one page only, so it has no even pages to convert";
        return false;
    }
    if (pages == kPageRange) {
        std::u16string text = pageRange_;
        // The edited text is adopted only when the dialog answers true. A cancelled dialog leaves
        // the stored range, which is still checked below.
        if (Dialogs().AskPageRange(text, &MetaImporter::IsPageRangeText)) pageRange_ = text;
        if (FirstRangePage(pageRange_) == 0) return false;
    }
    pageMap_ = BuildPageMap(pages, count, pageRange_);
    return true;
}

// Tables of contents are collected first because CollectLinksInfo matches each hyperlink's range
// against their bounds. The && chain stops at the first step that answers false.
bool CWordMetaImporter::CollectStructure() {
    CollectTablesOfContents();
    if (!Tick()) return false;
    return CollectLinksInfo() && CollectComments() && CollectRevisions() && CollectFootnotes() &&
           CollectFormFields();
}

// Returns false at once without a document or sink. undoCleared and printerChanged record how far
// the guarded run got. The unwinding therefore undoes only if UndoClear ran, and puts the printer
// back only if it was actually switched.
bool CWordMetaImporter::ImportMetaInformation(ProgressSink* sink) {
    if (!document_ || !sink) return false;
    runError_.clear();
    submittedPath_.clear();
    sink_ = sink;
    bool undoCleared = false;
    bool printerChanged = false;
    const bool completed =
        GuardedRun(u"Exception occured CWordMetaImporter::ImportMetaInformation", [&] {
            // Emptying the undo stack first lets the Undo loop after the run take back this run's
            // edits rather than the user's earlier ones.
            com::CallMethod(document_.get(), u"UndoClear");
            undoCleared = true;
            savedPrinter_ = com::GetProperty(application_.get(), u"ActivePrinter").ToString();
            const std::u16string printer = VirtualPrinter();
            com::PutProperty(application_.get(), u"ActivePrinter", com::Variant(printer));
            printerChanged = true;
            FreezeView();
            // Any ProtectionType other than -1 leads to Unprotect before the run edits the
            // document.
            protectionType_ = com::GetProperty(document_.get(), u"ProtectionType").ToI4();
            if (protectionType_ != -1) com::CallMethod(document_.get(), u"Unprotect");
            // With revision tracking off, the run's edits are made directly instead of being
            // recorded as revisions.
            com::PutProperty(document_.get(), u"TrackRevisions", com::Variant(0));
            sink->BeginImport();
            return RunSteps(CreateJobMarker());
        });
    // Unwinding runs after completion, cancellation and failure alike. A failure while unwinding
    // is reported to the debugger output only: the run's outcome (its PDF) stands.
    try {
        if (undoCleared)
            for (int i = 0; i < kMaxUndoSteps; ++i)
                if (!com::CallMethod(document_.get(), u"Undo").ToBool()) break;
        // Without a printer before (none installed as default) there is nothing to put back.
        if (printerChanged && !savedPrinter_.empty())
            com::PutProperty(application_.get(), u"ActivePrinter", com::Variant(savedPrinter_));
        // This also turns ScreenUpdating back on after the FreezeView inside the run.
        RestoreView();
    } catch (const std::exception& e) {
        platform::outputDebugString("Exception occured CWordMetaImporter::RestoreView: " +
                                    DescribeException(e));
    }
    // sink_ is valid only during this call, so it is cleared before returning.
    sink_ = nullptr;
    return completed;
}

// A false Tick before a step ends the run with false. Once collection is done, the output path is
// set and the meta job is submitted. Printing is bracketed by the sink's BeginPrint and Finish.
bool CWordMetaImporter::RunSteps(const std::u16string& marker) {
    if (!Tick()) return false;
    metaJob_->SetGuid(marker);
    if (!Tick()) return false;
    // Header and footer text is cut only when all pages are printed and the profile's "Other"
    // value is 0.
    if (ProfileValue("Pages") == kAllPages && ProfileValue("Other") == 0) RemoveHeaderAndFooter();
    if (!Tick()) return false;
    if (!CollectDocumentProperties()) return false;
    if (!CollectStructure()) return false;
    if (!Tick()) return false;
    SetOutputPathChecked();
    sink_->BeginPrint();
    SubmitMetaJob();
    Print(marker);
    sink_->Finish();
    return true;
}

// Handles the current page's header and then its footer. For each, it seeks the view there,
// selects the whole story and cuts it, then seeks back to the main document before the next one.
// Selection is fetched after each seek so it is the one in the header or footer story.
void CWordMetaImporter::RemoveHeaderAndFooter() {
    // The text comes back with the undo at the end of the run.
    const auto window = Object(com::GetProperty(application_.get(), u"ActiveWindow"));
    const auto pane = Object(com::GetProperty(window.get(), u"ActivePane"));
    const auto view = Object(com::GetProperty(pane.get(), u"View"));
    for (int seek : {wdSeekCurrentPageHeader, wdSeekCurrentPageFooter}) {
        com::PutProperty(view.get(), u"SeekView", com::Variant(seek));
        const auto selection = Object(com::GetProperty(application_.get(), u"Selection"));
        com::CallMethod(selection.get(), u"WholeStory");
        com::CallMethod(selection.get(), u"Cut");
        com::PutProperty(view.get(), u"SeekView", com::Variant(wdSeekMainDocument));
    }
}

// Remembers the selection bounds and goes to page `page`, passing Count only when the page isn't
// 1. It adds a 100 by 100 text box with no visible fill or line, then types the marker into it at
// font size 1 in white. Finally it writes the remembered Start and End back through the selection.
void CWordMetaImporter::DrawMarker(const std::u16string& marker, int page) {
    const auto selection = Object(com::GetProperty(application_.get(), u"Selection"));
    const com::Variant start = com::GetProperty(selection.get(), u"Start");
    const com::Variant end = com::GetProperty(selection.get(), u"End");
    std::vector<com::NamedArg> where = {{u"What", com::Variant(wdGoToPage)},
                                        {u"Which", com::Variant(wdGoToFirst)}};
    if (page != 1) where.push_back({u"Count", com::Variant(page)});
    com::CallMethod(selection.get(), u"GoTo", {}, std::move(where));

    const com::Variant shapes = com::GetProperty(document_.get(), u"Shapes");
    const int left = WordVersion(application_.get()) > 8 ? -120 : 0;
    const com::Variant box = com::CallMethod(
        Object(shapes).get(), u"AddTextbox",
        {com::Variant(msoTextOrientationHorizontal), com::Variant(left), com::Variant(0),
         com::Variant(100), com::Variant(100)});
    com::PutProperty(Object(com::GetProperty(Object(box).get(), u"Fill")).get(), u"Visible", com::Variant(0));
    com::PutProperty(Object(com::GetProperty(Object(box).get(), u"Line")).get(), u"Visible", com::Variant(0));
    com::CallMethod(Object(box).get(), u"Select");

    const auto inBox = Object(com::GetProperty(application_.get(), u"Selection"));
    com::CallMethod(inBox.get(), u"TypeText", {com::Variant(marker)});
    com::CallMethod(inBox.get(), u"WholeStory");
    const com::Variant font = com::GetProperty(inBox.get(), u"Font");
    com::PutProperty(Object(font).get(), u"Size", com::Variant(1));
    com::PutProperty(Object(font).get(), u"ColorIndex", com::Variant(wdColorIndexWhite));
    com::PutProperty(inBox.get(), u"Start", start);
    com::PutProperty(inBox.get(), u"End", end);
}

// Inverts pageMap_ (source to output) so pages come out in output order. If two source pages share
// an output page, the later one wins. For each page it goes to the source page and reads Word's
// adjusted page number and section. For example, {5→1, 7→2}, where page 5 is numbered 3 in section
// 1 and page 7 is numbered 1 in section 2, gives "p3s1,p1s2". An empty map gives an empty string.
std::u16string CWordMetaImporter::PageList() {
    std::map<int, int> sourceOf; // output page -> source page
    for (const auto& [source, output] : pageMap_)
        sourceOf[output] = source;
    const auto selection = Object(com::GetProperty(application_.get(), u"Selection"));
    std::u16string list;
    for (const auto& [output, source] : sourceOf) {
        com::CallMethod(selection.get(), u"GoTo", {},
                        {{u"What", com::Variant(wdGoToPage)},
                         {u"Which", com::Variant(wdGoToFirst)},
                         {u"Count", com::Variant(source)}});
        const int adjusted =
            com::GetProperty(selection.get(), u"Information", {com::Variant(wdActiveEndAdjustedPageNumber)})
                .ToI4();
        const int section =
            com::GetProperty(selection.get(), u"Information", {com::Variant(wdActiveEndSectionNumber)})
                .ToI4();
        list += platform::toUtf16("p" + std::to_string(adjusted) + "s" + std::to_string(section) + ",");
    }
    if (!list.empty()) list.pop_back();
    return list;
}

// Saves three Options flags and PrintPostScriptOverText, sets them all to 0 for the print, and
// restores them after a normal print. On any exception they are also restored before rethrowing. A
// failure during that restore is dropped so the original exception is the one rethrown.
void CWordMetaImporter::Print(const std::u16string& marker) {
    const auto options = Object(com::GetProperty(application_.get(), u"Options"));
    const std::u16string_view optionNames[] = {u"PrintDraft", u"PrintReverse", u"MapPaperSize"};
    std::vector<com::Variant> savedOptions;
    for (auto name : optionNames)
        savedOptions.push_back(com::GetProperty(options.get(), name));
    const com::Variant savedPostScript = com::GetProperty(document_.get(), u"PrintPostScriptOverText");
    auto restore = [&] {
        for (size_t i = 0; i < std::size(optionNames); ++i)
            com::PutProperty(options.get(), optionNames[i], savedOptions[i]);
        com::PutProperty(document_.get(), u"PrintPostScriptOverText", savedPostScript);
    };
    try {
        for (auto name : optionNames)
            com::PutProperty(options.get(), name, com::Variant(0));
        com::PutProperty(document_.get(), u"PrintPostScriptOverText", com::Variant(0));

        const int pages = ProfileValue("Pages");
        // Odd pages give PageType 1 with the marker on page 1. Even pages give PageType 2 with the
        // marker on page 2. A page range puts the marker on the range's first page. Any other
        // choice gives page 1 and PageType 0.
        int markerPage = 1, pageType = 0;
        if (pages == kOddPages) pageType = 1;
        if (pages == kEvenPages) markerPage = 2, pageType = 2;
        if (pages == kPageRange) markerPage = FirstRangePage(pageRange_);
        DrawMarker(marker, markerPage);

        Step(0.15);
        TellPrinterResolution();
        Step(0.1);

        std::vector<com::NamedArg> arguments;
        const bool range = pages == kPageRange;
        // Only a page range prints selected pages, passed as PageList's section-qualified list.
        // Every other choice prints the whole document and leaves the odd or even choice to
        // PageType.
        arguments.push_back({u"Range", com::Variant(range ? wdPrintRangeOfPages : wdPrintAllDocument)});
        arguments.push_back({u"Item", com::Variant(wdPrintDocumentContent)});
        arguments.push_back({u"Copies", com::Variant(1)});
        if (range) arguments.push_back({u"Pages", com::Variant(PageList())});
        arguments.push_back({u"PageType", com::Variant(pageType)});
        arguments.push_back({u"ManualDuplexPrint", com::Variant(0)});
        arguments.push_back({u"Background", com::Variant(1)});
        arguments.push_back({u"PrintToFile", com::Variant(0)});
        com::CallMethod(document_.get(), u"PrintOut", {}, std::move(arguments));
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    Step(0.45);
    // The options are put back only after PrintOut has returned.
    restore();
    Step(0.34);
}

} // namespace corvane::converters
