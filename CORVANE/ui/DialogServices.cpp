/*
 * Answers the converters' questions with modal Qt dialogs. Each Ask method builds its dialog from
 * Ui()'s texts with Owner() as parent, runs it, and writes its output arguments only when the
 * dialog ends with IDOK. On any other result it returns false and leaves the caller's values as
 * they were. Ui() prefers the resources given at construction and otherwise loads the
 * installation's once, after making sure an application object exists.
 */
#include "CORVANE/ui/DialogServices.h"

#include "CORVANE/ui/InstallUserInterface.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "CORVANE/ui/dialogs/InputTextDialog.h"
#include "CORVANE/ui/dialogs/PageRangeDialog.h"
#include "CORVANE/ui/dialogs/PageRangeExDlg.h"
#include "CORVANE/ui/dialogs/PasswordDialog.h"

#include <QApplication>

namespace corvane::ui {

namespace {

// The window a question belongs to: the modal dialog in front, else the active window.
QWidget* Owner() {
    // Preferring the modal widget makes a question asked over the progress dialog sit above it.
    // With no active window this yields null and the dialog has no owner.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

} // namespace

const UiResources& DialogServices::Ui() {
    if (ui_) return *ui_;
    // If EnsureApplication or the loading throws, installed_ stays empty and the next call tries
    // again.
    if (!installed_) {
        EnsureApplication();
        installed_ = LoadInstalledUiResources();
    }
    return *installed_;
}

bool DialogServices::AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) {
    // The caller's current text is offered as the initial value.
    CInputTextDialog dialog(Ui(), std::string(entryPath), QString::fromStdU16String(text),
                            passwordMode, {}, Owner());
    if (dialog.DoModal() != IDOK) return false;
    text = dialog.Text().toStdU16String();
    return true;
}

bool DialogServices::AskPdfPasswords(bool askOpen, bool askPermissions,
                                     std::u16string& openPassword,
                                     std::u16string& permissionsPassword) {
    CPasswordDialog dialog(Ui(), askOpen, askPermissions, Owner());
    if (dialog.DoModal() != IDOK) return false;
    // Only the passwords asked for are written: with askOpen true and askPermissions false,
    // permissionsPassword keeps its old value.
    if (askOpen) openPassword = dialog.OpenPassword().toStdU16String();
    if (askPermissions) permissionsPassword = dialog.PermissionsPassword().toStdU16String();
    return true;
}

bool DialogServices::AskPageRange(std::u16string& rangeText,
                                  const std::function<bool(std::u16string_view)>& acceptable) {
    CPageRangeDialog dialog(
        Ui(), QString::fromStdU16String(rangeText),
        [&acceptable](const QString& text) {
            // An empty acceptable function accepts every text; otherwise the dialog's text is
            // converted and judged by the caller.
            return !acceptable || acceptable(text.toStdU16String());
        },
        Owner());
    if (dialog.DoModal() != IDOK) return false;
    rangeText = dialog.Range().toStdU16String();
    return true;
}

com::ComPtr<com::IDispatch> DialogServices::ChooseSheet(com::IDispatch* workbook) {
    CPageRangeExDlg dialog(Ui(), workbook, Owner());
    // Cancelling yields an empty pointer, which the caller must check.
    if (dialog.DoModal() != IDOK) return {};
    return dialog.Sheet();
}

void DialogServices::ShowMessage(std::string_view messagePath, converters::MessageIcon icon) {
    // Every message has just an OK button; an icon value not listed below leaves it without an
    // icon.
    unsigned flags = MB_OK;
    switch (icon) {
    case converters::MessageIcon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    case converters::MessageIcon::Warning:
        flags |= MB_ICONEXCLAMATION;
        break;
    case converters::MessageIcon::Error:
        flags |= MB_ICONSTOP;
        break;
    case converters::MessageIcon::Question:
        flags |= MB_ICONQUESTION;
        break;
    }
    ui::ShowMessage(Owner(), Ui(), messagePath, flags);
}

} // namespace corvane::ui
