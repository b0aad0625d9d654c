/*
 * Asks for up to two passwords, each typed twice, and keeps OK enabled only while every asked
 * password matches its repetition.
 */
#include "CORVANE/ui/dialogs/PasswordDialog.h"

#include <QLineEdit>

namespace corvane::ui {

CPasswordDialog::CPasswordDialog(const UiResources& ui, bool askOpen, bool askPermissions,
                                 QWidget* parent)
    : InterfaceDialog(ui, 219, "MainSettings\\Application\\Dialogs\\ConversionDialogs",
                      {{270, "OpenPassw"},
                       {268, "EditPassw"},
                       {IDOK, "CaptionOK"},
                       {IDCANCEL, "CaptionCancel"}},
                      parent),
      askOpen_(askOpen), askPermissions_(askPermissions) {
    // Each password's label and both of its edits are enabled together by that password's flag.
    for (int id : {270, 275, 274})
        EnableControl(id, askOpen_);
    for (int id : {268, 272, 273})
        EnableControl(id, askPermissions_);
    for (int id : {275, 274, 272, 273})
        connect(Get<QLineEdit>(id), &QLineEdit::textChanged, this,
                [this] { Control(IDOK)->setEnabled(Matches()); });
    // The focus goes to the permissions password only when it alone is asked; otherwise, including
    // when neither is asked, it goes to the open password's first edit.
    Control(askOpen_ || !askPermissions_ ? 275 : 272)->setFocus();
    Control(IDOK)->setEnabled(Matches());
}

bool CPasswordDialog::Matches() const {
    // Case matters; two empty edits count as equal.
    return (!askOpen_ || ControlText(275) == ControlText(274)) &&
           (!askPermissions_ || ControlText(272) == ControlText(273));
}

void CPasswordDialog::OnOK() {
    if (!Matches()) return;
    // Both first edits are read whatever the flags; the caller decides from its own flags which
    // password applies.
    open_ = ControlText(275);
    permissions_ = ControlText(272);
    EndDialog(IDOK);
}

} // namespace corvane::ui
