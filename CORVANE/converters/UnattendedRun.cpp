/*
 * Implements the unattended dialogs, progress sink and wizard that drive one Convert without a
 * user. The wizard opens or checks the document, selects the profile, applies the page range and
 * sets the output path. It then calls Prepare and ImportMetaInformation with the sink. The dialogs
 * answer only from the options and remember the last question they could not answer, which the
 * wizard uses to explain a failure. Outcomes go into the shared report, and the sink forwards bar
 * positions and phases to the caller's UnattendedProgress when there is one.
 */
#include "CORVANE/converters/UnattendedRun.h"

#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/MetaImporter.h"
#include "CORVANE/converters/OutputNaming.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/converters/RunObjects.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

#include <cmath>

namespace corvane::converters {

namespace {

// Entry paths of the interface texts that are shown as phase names when import starts and when
// printing starts.
constexpr std::string_view kProgressImport =
    "MainSettings\\Application\\Dialogs\\ConversionDialogs\\ProgressNameImport\\Caption";
constexpr std::string_view kProgressPrint =
    "MainSettings\\Application\\Dialogs\\ConversionDialogs\\ProgressNamePrint\\Caption";

// A message text on one line: the line breaks of the interface texts become spaces.
std::u16string OneLine(std::u16string_view text) {
    std::u16string line;
    size_t at = 0;
    // Each "%NL%" marker is four characters long, hence hit + 4; for example "a%NL%b" becomes "a
    // b".
    for (size_t hit; (hit = text.find(u"%NL%", at)) != std::u16string_view::npos; at = hit + 4) {
        line.append(text.substr(at, hit - at));
        line.push_back(u' ');
    }
    line.append(text.substr(at));
    return line;
}

std::string Quoted(const std::u16string& text) {
    return "\"" + platform::toUtf8(text) + "\"";
}

} // namespace

// --- dialogs ----------------------------------------------------------------------------------

bool UnattendedDialogs::AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) {
    // Only the source document's password prompt is answered. Any other text request records why
    // it was asked and refuses.
    if (entryPath == kOpenPasswordDialog && passwordMode) {
        if (options_.documentPassword.empty()) {
            unanswered_ = "The document is protected by a password: give it with "
                          "--open-document-password";
            return false;
        }
        text = options_.documentPassword;
        return true;
    }
    unanswered_ = "The conversion asked for a text (" + std::string(entryPath) + ")";
    return false;
}

bool UnattendedDialogs::AskPdfPasswords(bool askOpen, bool askPermissions,
                                        std::u16string& openPassword,
                                        std::u16string& permissionsPassword) {
    // Both requirements are checked before either output is written, so a refusal leaves both
    // strings untouched.
    if (askOpen && options_.openPassword.empty()) {
        unanswered_ = "The profile protects the PDF with a password to open it: give it with "
                      "--open-password";
        return false;
    }
    if (askPermissions && options_.permissionsPassword.empty()) {
        unanswered_ = "The profile protects the PDF's permissions with a password: give it with "
                      "--permissions-password";
        return false;
    }
    if (askOpen) openPassword = options_.openPassword;
    if (askPermissions) permissionsPassword = options_.permissionsPassword;
    return true;
}

bool UnattendedDialogs::AskPageRange(std::u16string& rangeText,
                                     const std::function<bool(std::u16string_view)>& acceptable) {
    if (options_.pageRange.empty()) {
        unanswered_ = "The profile converts a page range: give it with --pages";
        return false;
    }
    // The caller's acceptance test is applied to the given range, and a rejection is recorded with
    // the range quoted.
    if (!acceptable(options_.pageRange)) {
        unanswered_ = "The page range " + Quoted(options_.pageRange) +
                      " may hold only digits, blanks, commas and hyphens";
        return false;
    }
    rangeText = options_.pageRange;
    return true;
}

com::ComPtr<com::IDispatch> UnattendedDialogs::ChooseSheet(com::IDispatch* workbook) {
    // Without a dialog the sheet is the one the workbook opens at.
    const com::Variant sheet = com::GetProperty(workbook, u"ActiveSheet");
    // A workbook whose ActiveSheet is not an object yields an empty pointer.
    if (sheet.vt() != com::VT_DISPATCH) return {};
    return com::ComPtr<com::IDispatch>(sheet.dispatch());
}

void UnattendedDialogs::ShowMessage(std::string_view messagePath, MessageIcon) {
    // The icon is ignored; only the text is kept, flattened to one line.
    report_.messages.push_back(OneLine(Text(messagePath)));
}

// --- progress ---------------------------------------------------------------------------------

bool UnattendedSink::Report() {
    // Without a progress object nothing can cancel the run from here.
    if (!progress_) return true;
    progress_->Position(position_);
    // From printing on the run can no longer be stopped.
    return printing_ || !progress_->Cancelled();
}

bool UnattendedSink::Step(double fraction) {
    // The step is rounded up, so any positive fraction moves the bar by at least 1. A step that
    // would pass 100 restarts from its own size: at 90, a fraction of 0.2 gives 20, not 110.
    const int d = static_cast<int>(std::ceil(fraction * 100));
    position_ = position_ + d <= 100 ? position_ + d : d;
    return Report();
}

bool UnattendedSink::Tick() {
    // The bar counts from 0 to 100 and wraps, so 100 becomes 0 and any other position goes up by
    // one.
    position_ = position_ == 100 ? 0 : position_ + 1;
    return Report();
}

void UnattendedSink::BeginImport() {
    if (progress_) progress_->Phase(Text(kProgressImport));
}

void UnattendedSink::BeginPrint() {
    // This is set before the progress check, so Report stops consulting Cancelled once printing
    // begins. The bar restarts at 0 for the print phase.
    printing_ = true;
    position_ = 0;
    if (!progress_) return;
    // The importer checked and stored the path just before; submission and printing follow.
    if (DocManager* manager = RunObjects::Instance().DocumentManager())
        progress_->OutputChosen(manager->OutputPath());
    progress_->Phase(Text(kProgressPrint));
}

// --- the run ----------------------------------------------------------------------------------

int UnattendedWizard::Fail(std::string text) {
    // Records the reason and returns IDCANCEL, the same result as a cancelled wizard.
    report_.error = std::move(text);
    return IDCANCEL;
}

int UnattendedWizard::RunModal() {
    const ConversionContext& context = ConversionContext::Instance();
    RunObjects& run = RunObjects::Instance();
    DocManager* manager = run.DocumentManager();
    if (!manager) return Fail("Documents of this kind cannot be converted yet");

    // Prefers the unanswered question, then the last collected message, then the given fallback,
    // so the error names the most specific cause known.
    auto lastWord = [&](std::string fallback) {
        if (!dialogs_.Unanswered().empty()) return dialogs_.Unanswered();
        if (!report_.messages.empty()) return platform::toUtf8(report_.messages.back());
        return fallback;
    };
    // Any run type other than kRunActiveDocument opens context.sourcePath. The active-document run
    // only requires that a document is already open.
    if (context.runType != kRunActiveDocument) {
        if (!manager->OpenDocument(context.sourcePath))
            return Fail(lastWord("The document could not be opened"));
    } else if (!manager->GetDocument()) {
        return Fail("The application has no document open");
    }

    ProfileSession& profiles = ProfileSession::Instance();
    // An unknown name fails with every known name listed, for example: There is no profile named
    // "x"; the profiles are "A", "B".
    if (!options_.profileName.empty() && !profiles.SelectByName(options_.profileName)) {
        std::string known;
        for (const auto& name : profiles.Names())
            known += (known.empty() ? "" : ", ") + Quoted(name);
        return Fail("There is no profile named " + Quoted(options_.profileName) +
                    "; the profiles are " + known);
    }

    MetaImporter* importer = run.Importer();
    if (!importer) return Fail("Documents of this kind cannot be converted yet");
    if (!options_.pageRange.empty()) {
        // Only Word and PowerPoint get a page-range setting; Excel and any other kind fail here.
        const char* application = context.hostKind == HostKind::Word         ? "Word"
                                  : context.hostKind == HostKind::PowerPoint ? "PowerPoint"
                                                                             : nullptr;
        if (!application) return Fail("--pages applies to Word and PowerPoint documents only");
        XmlNode* settings = profiles.Current().FindOrAddPath(std::string("MSO\\") + application);
        // The Pages value differs by application: "3" under MSO\Word and "1" under MSO\PowerPoint.
        // It is written to the current profile before the range is checked.
        settings->SetAttribute("Pages", context.hostKind == HostKind::Word ? "3" : "1");
        if (!importer->CheckPageRange(options_.pageRange))
            return Fail("The page range " + Quoted(options_.pageRange) + " does not fit the " +
                        std::to_string(importer->GetPageCount()) + " pages of the document");
        // The importer receives the range text only after the range fits the document.
        importer->SetPageRangeText(options_.pageRange);
    }

    std::u16string output = options_.outputPath;
    // When no output path is given, it is derived from the open document and then adjusted by the
    // file-name settings.
    if (output.empty())
        output = AdjustPdfPath(DefaultPdfPath(manager->GetDocument().get()),
                               FileNameSettings::Instance());
    // This is set before Prepare, because BeginPrint reports the manager's OutputPath to the
    // progress object.
    manager->SetOutputPath(output);

    if (!importer->Prepare()) {
        // The importer's own error takes precedence over the dialogs' last word.
        if (!importer->RunError().empty()) return Fail(importer->RunError());
        return Fail(lastWord("The conversion was refused while it was prepared"));
    }
    UnattendedSink sink(options_.progress);
    const bool completed = importer->ImportMetaInformation(&sink);
    // This is copied before any failure test, so the report keeps the submitted path even when the
    // run then fails.
    report_.pdfPath = importer->SubmittedPdfPath();
    // A run error takes precedence over cancellation. A run that completes but never calls Finish
    // also counts as cancelled.
    if (!importer->RunError().empty()) return Fail(importer->RunError());
    if (!completed || !sink.Finished()) return Fail("The conversion was cancelled");
    report_.submitted = true;
    return IDOK;
}

} // namespace corvane::converters
