/*
 * Asks for one line of text. OK is enabled while the live validator accepts the text, and on OK
 * both validators check it again before Text() takes the value.
 */
#include "CORVANE/ui/dialogs/InputTextDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace corvane::ui {

namespace {
constexpr int kEdit = 210;
}

CInputTextDialog::CInputTextDialog(const UiResources& ui, std::string entryPath,
                                   const QString& text, bool passwordMode, TextValidator validator,
                                   QWidget* parent)
    : InterfaceDialog(ui, 212, std::move(entryPath),
                      {{238, "TextName"}, {IDOK, "CaptionOK"}, {IDCANCEL, "CaptionCancel"}},
                      parent),
      validator_(std::move(validator)), text_(text) {
    auto* edit = Get<QLineEdit>(kEdit);
    if (passwordMode) edit->setEchoMode(QLineEdit::Password);
    edit->setText(text);
    // The initial text is selected so that typing replaces it.
    edit->selectAll();
    edit->setFocus();
    connect(edit, &QLineEdit::textChanged, this, [this] { Check(); });
    // Run once so that OK starts in the state the initial text calls for.
    Check();
}

void CInputTextDialog::Check() {
    bool ok = !validator_.live || validator_.live(ControlText(kEdit));
    Control(IDOK)->setEnabled(ok);
}

void CInputTextDialog::OnOK() {
    // Enter presses OK even while it is disabled: the live check is asked again here.
    const QString text = ControlText(kEdit);
    if ((validator_.live && !validator_.live(text)) ||
        (validator_.final && !validator_.final(text))) {
        Control(kEdit)->setFocus();
        return;
    }
    // Only a text both validators accept replaces text_; after Cancel, Text() still returns the
    // text given to the constructor.
    text_ = text;
    EndDialog(IDOK);
}

} // namespace corvane::ui
