/*
 * Runs the conversion inside the progress dialog and answers the run's progress calls. showEvent
 * posts Start once through a zero-delay timer, so the run begins from the dialog's own event loop
 * after the dialog is shown. Start calls the run synchronously. Each Step or Tick moves the bar
 * and processes pending events, so Cancel and close reach OnCancel while the run is still on the
 * stack. The flags running_, cancelled_ and finished_ are shared by these paths. OnCancel only
 * sets cancelled_ while a run is going, and Start picks the end code from the failure, completion,
 * cancelled_ and finished_ once the run returns.
 */
#include "CORVANE/ui/dialogs/ProgressDialog.h"

#include "CORVANE/ui/dialog/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace corvane::ui {

namespace {

// Control ids of the phase text and the progress bar, as used below.
constexpr int kText = 277;
constexpr int kBar = 276;
constexpr std::string_view kEntry = "MainSettings\\Application\\Dialogs\\ConversionDialogs";
constexpr std::string_view kFileWriteProtected =
    "MainSettings\\Application\\Messages\\MsgFileWriteProt";

} // namespace

CProgressDialog::CProgressDialog(const UiResources& ui, Run run, Callbacks callbacks,
                                 QWidget* parent)
    : InterfaceDialog(ui, 220, std::string(kEntry), {{IDCANCEL, "CaptionCancel"}}, parent),
      run_(std::move(run)), callbacks_(std::move(callbacks)) {
    // The title is the entry's "ProgressName"; the text shows the phase.
    if (XmlNode* entry = ui.Entry(kEntry))
        if (XmlNode* name = entry->FindChild("ProgressName"))
            setWindowTitle(ShownText(name->GetAttribute("Caption")));
    // The phase text stays empty until BeginImport or BeginPrint sets it.
    SetControlText(kText, QString());
    auto* bar = Get<QProgressBar>(kBar);
    // A range of 0 to 100 lets Step turn its fraction straight into percent.
    bar->setRange(0, 100);
    bar->setValue(0);
}

int CProgressDialog::Position() const {
    return Get<QProgressBar>(kBar)->value();
}

void CProgressDialog::SetPosition(int position) {
    Get<QProgressBar>(kBar)->setValue(position);
}

void CProgressDialog::showEvent(QShowEvent* event) {
    InterfaceDialog::showEvent(event);
    // showEvent fires on every show, so started_ keeps the run from starting a second time.
    if (started_) return;
    started_ = true;
    // The run starts once the dialog is on the screen, from its own event loop.
    QTimer::singleShot(0, this, [this] { Start(); });
}

void CProgressDialog::Start() {
    repaint();
    if (callbacks_.repaintWizard) callbacks_.repaintWizard();
    running_ = true;
    bool completed = false;
    std::string failure;
    try {
        // The run is called synchronously, so the dialog only gets events through the run's own
        // Step and Tick calls.
        completed = run_(*this);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // From here on a Cancel press ends the dialog at once instead of only marking the run.
    running_ = false;
    // An exception thrown after the user cancelled is not shown; it ends the dialog like a plain
    // cancel.
    if (!failure.empty() && !cancelled_) {
        ShowMessageBox(this, QString::fromStdString(failure), Ui().Text(kMessageCaptionPath),
                       MB_OK | MB_ICONSTOP);
        EndDialog(IDCANCEL);
        return;
    }
    if (!completed || cancelled_) {
        EndDialog(IDCANCEL);
        return;
    }
    // A completed run has ended the dialog with Finish; one that has not still ends it.
    if (!finished_) EndDialog(IDOK);
}

void CProgressDialog::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CProgressDialog::Tick() {
    int position = Position();
    // Tick has no known total, so the bar advances one per call and wraps: 99 goes to 100, and 100
    // goes to 0.
    SetPosition(position >= 100 ? 0 : position + 1);
    ProcessMessages();
    return !cancelled_;
}

bool CProgressDialog::Step(double fraction) {
    // Example: a fraction of 0.034 gives ceil(3.4) = 4. At position 98, 98 + 4 exceeds 100, so the
    // bar restarts at 4 instead of clipping.
    int step = static_cast<int>(std::ceil(fraction * 100));
    int position = Position();
    SetPosition(position + step <= 100 ? position + step : step);
    ProcessMessages();
    return !cancelled_;
}

void CProgressDialog::BeginImport() {
    SetControlText(kText, Ui().Caption(std::string(kEntry) + "/ProgressNameImport"));
    repaint();
}

void CProgressDialog::BeginPrint() {
    SetPosition(100);
    SetControlText(kText, Ui().Caption(std::string(kEntry) + "/ProgressNamePrint"));
    // OnCancel checks this button's state, so from here both Cancel and closing the window are
    // ignored.
    Control(IDCANCEL)->setEnabled(false);
    SetPosition(0);
    repaint();
}

void CProgressDialog::Finish() {
    finished_ = true;
    EndDialog(IDOK);
}

// Returns false only on Cancel, which also sets cancelled_ so later Step and Tick calls return
// false. If the user picks Yes but there is no callback, or the output-file dialog is cancelled,
// the path is left as it was and the same file is tried again.
bool CProgressDialog::AskOtherPath(std::u16string& path) {
    // Yes: choose another file; No: try the same file again; Cancel: stop the conversion.
    int answer =
        ShowMessageBox(this, Ui().Text(kFileWriteProtected), Ui().Text(kMessageCaptionPath),
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (callbacks_.repaintWizard) callbacks_.repaintWizard();
    if (answer == IDCANCEL) {
        cancelled_ = true;
        return false;
    }
    if (answer == IDYES && callbacks_.askOutputPath) {
        // Working on a copy keeps a cancelled output-file dialog from changing path.
        std::u16string chosen = path;
        if (callbacks_.askOutputPath(chosen)) path = chosen;
    }
    return true;
}

void CProgressDialog::OnCancel() {
    // Cancel only marks the run; it stops at its next call. Nothing stops it once printing began.
    if (!Control(IDCANCEL)->isEnabled()) return;
    // During a run the dialog is not ended here; Start ends it with Cancel after the run returns.
    // Outside a run, Cancel ends it at once.
    if (running_)
        cancelled_ = true;
    else
        EndDialog(IDCANCEL);
}

void CProgressDialog::closeEvent(QCloseEvent* event) {
    // Closing the window goes through OnCancel, so it follows the same rules, including being
    // ignored once Cancel is disabled.
    event->ignore();
    OnCancel();
}

} // namespace corvane::ui
