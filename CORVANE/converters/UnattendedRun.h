#pragma once
// The implementations of the wizard, the dialogs and the progress sink that an unattended run
// puts in front of the user interface's for one Convert call.

#include "CORVANE/converters/ConversionWizard.h"
#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/converters/UnattendedConversion.h"
#include "CORVANE/converters/UserDialogs.h"

namespace corvane::converters {

// Answers every question from the options; records each message shown in the report.
class UnattendedDialogs : public UserDialogs {
public:
    UnattendedDialogs(const UnattendedOptions& options, UnattendedReport& report)
        : options_(options), report_(report) {}

    bool AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) override;
    bool AskPdfPasswords(bool askOpen, bool askPermissions, std::u16string& openPassword,
                         std::u16string& permissionsPassword) override;
    bool AskPageRange(std::u16string& rangeText,
                      const std::function<bool(std::u16string_view)>& acceptable) override;
    com::ComPtr<com::IDispatch> ChooseSheet(com::IDispatch* workbook) override;
    void ShowMessage(std::string_view messagePath, MessageIcon icon) override;

    // What was asked and could not be answered, for the report; empty when nothing was.
    const std::string& Unanswered() const { return unanswered_; }

private:
    const UnattendedOptions& options_;
    UnattendedReport& report_;
    std::string unanswered_;
};

// The progress dialog's bar on the options' progress; never asks for another path.
class UnattendedSink : public ProgressSink {
public:
    explicit UnattendedSink(UnattendedProgress* progress) : progress_(progress) {}

    bool Step(double fraction) override;
    bool Tick() override;
    void BeginImport() override;
    void BeginPrint() override;
    void Finish() override { finished_ = true; }
    bool AskOtherPath(std::u16string&) override { return false; }

    bool Finished() const { return finished_; }
    int Position() const { return position_; }

private:
    bool Report();

    UnattendedProgress* progress_;
    int position_ = 0;
    bool printing_ = false;
    bool finished_ = false;
};

// The run of the wizard without its windows: open the source, choose the profile and the page
// range, propose the output path, Prepare, ImportMetaInformation; the outcome goes to the report.
class UnattendedWizard : public ConversionWizard {
public:
    UnattendedWizard(const UnattendedOptions& options, UnattendedReport& report,
                     const UnattendedDialogs& dialogs)
        : options_(options), report_(report), dialogs_(dialogs) {}
    int RunModal() override;

private:
    int Fail(std::string text);

    const UnattendedOptions& options_;
    UnattendedReport& report_;
    const UnattendedDialogs& dialogs_;
};

} // namespace corvane::converters
