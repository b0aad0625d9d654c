#pragma once
// CInputTextDialog: asks for one line of text under a prompt ("TextName" of the caller's entry):
// a profile name, or in password mode (every character shown as "*") a document's password. A
// validator may check the text as it is typed (OK is enabled only while it accepts) and once
// more on OK (when that fails the dialog stays open with the focus in the edit).

#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

namespace corvane::ui {

struct TextValidator {
    std::function<bool(const QString&)> live;  // after each change; none accepts everything
    std::function<bool(const QString&)> final; // on OK; none accepts everything
};

class CInputTextDialog : public InterfaceDialog {
public:
    CInputTextDialog(const UiResources& ui, std::string entryPath, const QString& text,
                     bool passwordMode, TextValidator validator = {}, QWidget* parent = nullptr);

    // The text as it was when the dialog ended with OK.
    const QString& Text() const { return text_; }

protected:
    void OnOK() override;

private:
    void Check();

    TextValidator validator_;
    QString text_;
};

} // namespace corvane::ui
