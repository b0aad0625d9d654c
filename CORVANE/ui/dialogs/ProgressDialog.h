#pragma once
// CProgressDialog: the conversion runs inside it. When it opens it starts the run (the
// importer's ImportMetaInformation with the dialog as its progress sink) from its own event
// loop; each Step and Tick of the run moves the bar and lets the dialog's events through, so
// Cancel can be pressed; the run sees it at its next call. From BeginPrint on nothing can be
// cancelled. Finish ends the dialog with OK; a cancelled run ends it with Cancel; a run that
// fails shows its error and ends it with Cancel.

#include "CORVANE/converters/ProgressSink.h"
#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

namespace corvane::ui {

class CProgressDialog : public InterfaceDialog, public converters::ProgressSink {
public:
    // The run: calls the importer with the sink; true when it completed, false when cancelled.
    // An exception ends the dialog with its text shown.
    using Run = std::function<bool(converters::ProgressSink& sink)>;
    // What the dialog asks of the wizard: to repaint itself, and to choose another output file
    // (the wizard's output-file dialog; false when the user cancelled it).
    struct Callbacks {
        std::function<void()> repaintWizard;
        std::function<bool(std::u16string& path)> askOutputPath;
    };

    CProgressDialog(const UiResources& ui, Run run, Callbacks callbacks, QWidget* parent = nullptr);

    int Position() const;
    void SetPosition(int position);
    bool Cancelled() const { return cancelled_; }

    // The progress sink.
    bool Step(double fraction) override;
    bool Tick() override;
    void BeginImport() override;
    void BeginPrint() override;
    void Finish() override;
    bool AskOtherPath(std::u16string& path) override;

protected:
    void showEvent(QShowEvent* event) override;
    void OnOK() override {}
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Start();
    void ProcessMessages();

    Run run_;
    Callbacks callbacks_;
    bool started_ = false;
    bool running_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
};

} // namespace corvane::ui
