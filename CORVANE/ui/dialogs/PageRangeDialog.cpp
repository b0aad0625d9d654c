/*
 * Asks for a page-range text, with OK enabled only while the caller's check accepts it; Range()
 * keeps the text given at construction until OK succeeds.
 */
#include "CORVANE/ui/dialogs/PageRangeDialog.h"

#include <QLineEdit>

namespace corvane::ui {

namespace {
constexpr int kEdit = 278;
}

CPageRangeDialog::CPageRangeDialog(const UiResources& ui, const QString& range,
                                   std::function<bool(const QString&)> acceptable, QWidget* parent)
    : InterfaceDialog(ui, 221, "MainSettings\\Application\\Dialogs\\ConversionDialogs",
                      {{279, "EnterPages"}, {IDOK, "CaptionOK"}, {IDCANCEL, "CaptionCancel"}},
                      parent),
      acceptable_(std::move(acceptable)), range_(range) {
    auto* edit = Get<QLineEdit>(kEdit);
    edit->setText(range);
    edit->setFocus();
    // One check serves as the edit's handler and is also run at once, so OK matches the initial
    // text; without a check OK is always enabled.
    auto check = [this] {
        Control(IDOK)->setEnabled(!acceptable_ || acceptable_(ControlText(kEdit)));
    };
    connect(edit, &QLineEdit::textChanged, this, check);
    check();
}

void CPageRangeDialog::OnOK() {
    // The text cannot be confirmed while the check refuses it (Enter included).
    if (acceptable_ && !acceptable_(ControlText(kEdit))) return;
    // A cancelled dialog never reaches this, so range_ then still holds the starting text.
    range_ = ControlText(kEdit);
    EndDialog(IDOK);
}

} // namespace corvane::ui
