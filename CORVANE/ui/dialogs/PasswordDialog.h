#pragma once
// CPasswordDialog: the passwords of the PDF file, each typed twice: the password to open it
// (edits 275 and 274 under label 270) and the password to change its permissions (272 and 273
// under 268). A password that is not asked for has its label and edits disabled. OK is enabled
// only while each asked password equals its repetition.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

namespace corvane::ui {

class CPasswordDialog : public InterfaceDialog {
public:
    CPasswordDialog(const UiResources& ui, bool askOpen, bool askPermissions,
                    QWidget* parent = nullptr);

    const QString& OpenPassword() const { return open_; }
    const QString& PermissionsPassword() const { return permissions_; }

protected:
    void OnOK() override;

private:
    bool Matches() const;

    bool askOpen_;
    bool askPermissions_;
    QString open_;
    QString permissions_;
};

} // namespace corvane::ui
