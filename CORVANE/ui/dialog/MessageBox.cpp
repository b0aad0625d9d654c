/*
 * Shows a modal message box whose icon and buttons come from the classic flag bits, and maps the
 * button pressed back to a dialog id. ShowMessageBox does the work: the high nibble of the flags
 * picks the icon, the low nibble the button set, and the result of exec is turned into IDOK,
 * IDYES, IDNO or IDCANCEL. ShowMessage only looks up the message and the shared title in the
 * interface texts before calling it.
 */
#include "CORVANE/ui/dialog/MessageBox.h"

#include "CORVANE/ui/dialog/DialogTemplate.h"
#include "CORVANE/ui/dialog/Fonts.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace corvane::ui {

int ShowMessageBox(QWidget* owner, const QString& text, const QString& title, unsigned flags) {
    QMessageBox box(owner);
    box.setFont(DialogFont());
    box.setWindowTitle(title);
    box.setText(text);
    // Plain text, so markup-like characters in a message are shown as they are.
    box.setTextFormat(Qt::PlainText);
    // The icon is the high nibble: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF0 is 0x20,
    // the question icon; 0x00 or an unknown value such as 0x50 shows no icon.
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // The button set is the low nibble: 0x24 & 0xF is 0x4, Yes and No. A value with no case here,
    // such as 0x2, gets a single OK button.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    // The box looks like the dialog it belongs to.
    if (owner) {
        // The owner's style is set on each button as well as on the box, so both match the owner
        // dialog.
        box.setStyle(owner->style());
        for (QAbstractButton* button : box.buttons())
            button->setStyle(owner->style());
    }
    // Any result other than Ok, Yes or No, including Cancel, counts as IDCANCEL.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int ShowMessage(QWidget* owner, const UiResources& ui, std::string_view messagePath,
                unsigned flags) {
    return ShowMessageBox(owner, ui.Text(messagePath), ui.Text(kMessageCaptionPath), flags);
}

} // namespace corvane::ui
