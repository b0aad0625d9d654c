/*
 * Drives the meta-information import of an Excel workbook. Prepare switches the window to
 * page-break preview and picks one sheet or the whole workbook. ImportMetaInformation then runs
 * the collecting steps, blanks headers and footers unless the profile keeps them, and prints
 * through the virtual printer with a marker text box. Each change is recorded (savedHeaders_,
 * savedVisibility_, savedView_, savedPrinter_, saved_) as it is made. Restore and the destructor
 * put back only what was recorded. A Tick that answers false stops the steps, and Restore runs
 * after the steps in every case.
 */
#include "CORVANE/converters/excel/ExcelMetaImporter.h"

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/JobMarker.h"
#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::converters {

namespace {

// Excel's constants.
constexpr int xlPageBreakPreview = 2;
// Together with the 1-point font size in DrawMarker, the marker's text is drawn white.
constexpr int xlColorIndexWhite = 2;
constexpr int msoTextOrientationHorizontal = 1;

// The profile's Pages choices for Excel.
constexpr int kOneWorksheet = 0;
// Any other Pages value leaves mode_ Undecided, and Print then neither draws a marker nor prints.
constexpr int kWholeWorkbook = 1;

constexpr std::u16string_view kHeaderFooterNames[] = {u"LeftHeader",   u"CenterHeader", u"RightHeader",
                                                      u"LeftFooter",   u"CenterFooter", u"RightFooter"};

// Runs `step`; a failure goes to the debugger output, so the steps after it still run.
template <class Step> void Unwind(const char* what, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        platform::outputDebugString(std::string("Exception occured in CExcelMetaImporter::") + what + ": " +
                                    DescribeException(e));
    }
}

} // namespace

// Attach runs at construction, so selection_ and saved_ are taken from the workbook as first
// found.
CExcelMetaImporter::CExcelMetaImporter(DocManager& manager) : MetaImporter(manager) {
    Attach();
}

CExcelMetaImporter::~CExcelMetaImporter() {
    try {
        // The Saved flag read in Attach is put back, so the edits made during conversion do not
        // leave the workbook's saved state changed.
        if (document_ && saved_) com::PutProperty(document_.get(), u"Saved", com::Variant::Bool(*saved_));
    } catch (const std::exception&) {
        // The workbook may be closed already.
    }
}

void CExcelMetaImporter::Attach() {
    MetaImporter::Attach();
    if (!application_ || !document_) return;
    try {
        selection_ = HeldProperty(application_.get(), u"Selection");
    } catch (const std::exception&) {
        // A workbook without a window has no selection; nothing depends on it.
    }
    // Read only when both application and document exist; otherwise saved_ stays empty and the
    // destructor writes nothing.
    saved_ = com::GetProperty(document_.get(), u"Saved").ToBool();
}

void CExcelMetaImporter::FreezeView() {
    if (application_) com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(0));
}

void CExcelMetaImporter::RestoreView() {
    if (application_) com::PutProperty(application_.get(), u"ScreenUpdating", com::Variant(1));
}

bool CExcelMetaImporter::Prepare() {
    // Everything from an earlier run is cleared first, so each Prepare starts undecided with no
    // sheet and no page model.
    runError_.clear();
    mode_ = Mode::Undecided;
    worksheet_ = {};
    pageModel_ = SheetPageModel();
    if (!MetaImporter::Prepare()) return false;
    if (!document_ || !application_) return false;

    // Screen updating goes off before the view changes. RestoreView turns it back on in Restore or
    // on the cancel path below.
    FreezeView();
    const auto window = HeldProperty(application_.get(), u"ActiveWindow");
    // The view is saved before it is switched. RestoreWindowView writes it back only when it
    // differs.
    savedView_ = com::GetProperty(window.get(), u"View");
    if (savedView_->ToI4() != xlPageBreakPreview)
        com::PutProperty(window.get(), u"View", com::Variant(xlPageBreakPreview));

    const int pages = ProfileValue("Pages");
    if (pages == kOneWorksheet) {
        // Running on the active document takes its active sheet without asking; otherwise the user
        // chooses, and Cancel gives an empty sheet.
        if (ConversionContext::Instance().runType == kRunActiveDocument)
            worksheet_ = HeldProperty(document_.get(), u"ActiveSheet");
        else
            worksheet_ = Dialogs().ChooseSheet(document_.get());
        if (!worksheet_) {
            // The wizard stays open: leave the workbook as it was shown.
            Unwind("Prepare", [&] { RestoreWindowView(); });
            Unwind("Prepare", [&] { RestoreView(); });
            return false;
        }
        // If Build throws, pageModel_ stays unbuilt, so the comment, link and form steps all
        // return true without collecting anything.
        try {
            pageModel_.Build(worksheet_.get());
        } catch (const std::exception& e) {
            // Without a model nothing can be placed on the pages; the sheet is still printed.
            platform::outputDebugString("Exception occured in CExcelMetaImporter::Prepare: " +
                                        DescribeException(e));
        }
        mode_ = Mode::Worksheet;
    } else if (pages == kWholeWorkbook) {
        mode_ = Mode::Workbook;
    }
    return true;
}

bool CExcelMetaImporter::ImportMetaInformation(ProgressSink* sink) {
    // Without a document or a sink nothing is done and nothing is restored.
    if (!document_ || !sink) return false;
    runError_.clear();
    submittedPath_.clear();
    sink_ = sink;
    const bool completed =
        GuardedRun(u"Exception occured in CExcelMetaImporter::ImportMetaInformation", [&] { return RunSteps(); });
    // Restore runs whether the steps finished, stopped on a Tick or ended in an exception.
    Restore();
    sink_ = nullptr;
    return completed;
}

bool CExcelMetaImporter::RunSteps() {
    sink_->BeginImport();
    // The same marker text becomes the job's guid and is drawn into the printed sheet.
    const std::u16string marker = CreateJobMarker();
    if (!Tick()) return false;
    metaJob_->SetGuid(marker);
    if (!Tick()) return false;
    if (!CollectDocumentProperties()) return false;
    // Comments, links and form controls are collected in that order; the first false skips the
    // rest.
    if (!CollectComments() || !CollectLinksInfo() || !CollectFormControls()) return false;
    if (!Tick()) return false;
    // Other equal to 1 keeps the headers and footers; any other value blanks them on every sheet.
    if (ProfileValue("Other") != 1 && !BlankHeadersAndFooters()) return false;
    if (!Tick()) return false;
    SetOutputPathChecked();
    sink_->BeginPrint();
    // The meta job is submitted before the workbook is printed.
    SubmitMetaJob();
    Print(marker);
    sink_->Finish();
    return true;
}

bool CExcelMetaImporter::BlankHeadersAndFooters() {
    // Every sheet of the workbook is blanked, even when only one worksheet is printed.
    const auto sheets = HeldProperty(document_.get(), u"Sheets");
    const int count = CollectionCount(sheets.get());
    for (int i = 1; i <= count; ++i) {
        SavedHeaders saved;
        try {
            saved.pageSetup = HeldProperty(CollectionItem(sheets.get(), i).get(), u"PageSetup");
        } catch (const std::exception&) {
            continue; // a sheet without page settings prints no header
        }
        // texts[k] belongs to kHeaderFooterNames[k], six entries in the same order.
        for (size_t k = 0; k < saved.texts.size(); ++k) {
            if (!Tick()) return false;
            saved.texts[k] = com::GetProperty(saved.pageSetup.get(), kHeaderFooterNames[k]);
        }
        // Saved before anything is blanked, so that the restore puts back exactly what it blanked.
        savedHeaders_.push_back(saved);
        for (auto name : kHeaderFooterNames)
            com::PutProperty(saved.pageSetup.get(), name, com::Variant(u""));
    }
    return true;
}

com::ComPtr<com::IDispatch> CExcelMetaImporter::FirstPrintedSheet() {
    const auto sheets = HeldProperty(document_.get(), u"Sheets");
    const int count = CollectionCount(sheets.get());
    // A hidden sheet is not printed: a marker on it would never reach the service.
    for (int i = 1; i <= count; ++i) {
        auto sheet = CollectionItem(sheets.get(), i);
        try {
            // A sheet whose Visible cannot be read is taken as printed.
            if (!com::GetProperty(sheet.get(), u"Visible").ToBool()) continue;
        } catch (const std::exception&) {
        }
        return sheet;
    }
    // When no sheet is visible, the marker goes on the first sheet.
    return CollectionItem(sheets.get(), 1);
}

void CExcelMetaImporter::Print(const std::u16string& marker) {
    if (mode_ == Mode::Undecided) return;
    Step(0.1);
    // In workbook mode the marker goes on the first printed sheet; in worksheet mode, on the
    // chosen sheet.
    const auto markerSheet = mode_ == Mode::Worksheet ? worksheet_ : FirstPrintedSheet();
    // The Step amounts in Print and PrintObject add up to 1.0 (0.1 + 0.25 + 0.2 + 0.35 + 0.1).
    const auto box = DrawMarker(markerSheet.get(), marker);
    try {
        PrintObject(mode_ == Mode::Worksheet ? worksheet_.get() : document_.get());
    } catch (...) {
        // The marker never stays in the user's workbook.
        Unwind("Print", [&] { com::CallMethod(box.get(), u"Delete"); });
        throw;
    }
    Step(0.1);
    // After a normal print the marker is deleted too; here a failing Delete propagates.
    com::CallMethod(box.get(), u"Delete");
}

void CExcelMetaImporter::PrintObject(com::IDispatch* printable) {
    const std::u16string printer = VirtualPrinter();
    // Printing with a named printer makes it Excel's active one: the user's comes back after.
    savedPrinter_ = com::GetProperty(application_.get(), u"ActivePrinter").ToString();
    Step(0.25);
    TellPrinterResolution();
    Step(0.2);
    com::CallMethod(printable, u"PrintOut", {},
                    {{u"ActivePrinter", com::Variant(printer)},
                     {u"Copies", com::Variant(1)},
                     {u"PrintToFile", com::Variant(0)},
                     {u"Preview", com::Variant(0)}});
    Step(0.35);
}

com::ComPtr<com::IDispatch> CExcelMetaImporter::DrawMarker(com::IDispatch* sheet, const std::u16string& marker) {
    const auto shapes = HeldProperty(sheet, u"Shapes");
    // A 1 by 1 point text box at the sheet's top-left corner (orientation, left 0, top 0, width 1,
    // height 1).
    auto box = HeldObject(com::CallMethod(shapes.get(), u"AddTextbox",
                                          {com::Variant(msoTextOrientationHorizontal), com::Variant(0.0),
                                           com::Variant(0.0), com::Variant(1.0), com::Variant(1.0)}));
    try {
        const auto frame = HeldProperty(box.get(), u"TextFrame");
        com::PutProperty(frame.get(), u"AutoSize", com::Variant(1));
        const auto characters = HeldObject(com::CallMethod(frame.get(), u"Characters"));
        const auto font = HeldProperty(characters.get(), u"Font");
        com::PutProperty(font.get(), u"Size", com::Variant(1));
        com::PutProperty(font.get(), u"ColorIndex", com::Variant(xlColorIndexWhite));
        com::PutProperty(characters.get(), u"Text", com::Variant(marker));
        // The height is forced back to 1 after the text is set, and the box is given zero margins,
        // no fill and no line.
        com::PutProperty(box.get(), u"Height", com::Variant(1.0));
        com::PutProperty(frame.get(), u"AutoMargins", com::Variant(0));
        for (auto margin : {u"MarginLeft", u"MarginRight", u"MarginTop", u"MarginBottom"})
            com::PutProperty(frame.get(), margin, com::Variant(0.0));
        com::PutProperty(HeldProperty(box.get(), u"Fill").get(), u"Visible", com::Variant(0));
        com::PutProperty(HeldProperty(box.get(), u"Line").get(), u"Visible", com::Variant(0));
    } catch (...) {
        // A box that failed to be set up is deleted before the error goes on.
        Unwind("DrawMarker", [&] { com::CallMethod(box.get(), u"Delete"); });
        throw;
    }
    return box;
}

void CExcelMetaImporter::RestoreWindowView() {
    if (!savedView_ || !application_) return;
    const auto window = HeldProperty(application_.get(), u"ActiveWindow");
    if (com::GetProperty(window.get(), u"View").ToI4() != savedView_->ToI4())
        com::PutProperty(window.get(), u"View", *savedView_);
    // Reset after use, so a second call, from Prepare's cancel path and then Restore, writes
    // nothing.
    savedView_.reset();
}

void CExcelMetaImporter::Restore() {
    // Each sheet is put back in its own Unwind, so one failing sheet does not stop the others.
    for (const SavedHeaders& saved : savedHeaders_)
        Unwind("Restore", [&] {
            for (size_t k = 0; k < saved.texts.size(); ++k)
                com::PutProperty(saved.pageSetup.get(), kHeaderFooterNames[k], saved.texts[k]);
        });
    savedHeaders_.clear();
    Unwind("Restore", [&] { RestoreWindowView(); });
    Unwind("Restore", [&] { RestoreView(); });
    for (const SavedVisibility& saved : savedVisibility_)
        Unwind("Restore", [&] {
            // Visible is written only where it differs from the value saved before printing.
            if (com::GetProperty(saved.control.get(), u"Visible").ToBool() != saved.visible.ToBool())
                com::PutProperty(saved.control.get(), u"Visible", saved.visible);
        });
    savedVisibility_.clear();
    // The page model is restored only when Build succeeded.
    if (pageModel_.Built()) Unwind("Restore", [&] { pageModel_.Restore(); });
    if (!savedPrinter_.empty())
        Unwind("Restore", [&] {
            com::PutProperty(application_.get(), u"ActivePrinter", com::Variant(savedPrinter_));
        });
    savedPrinter_.clear();
}

} // namespace corvane::converters
