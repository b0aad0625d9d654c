/*
 * Edits the four document-information texts of a profile's PDF node. The constructor copies each
 * stored text into its edit, and OnOK writes every edit back over its key; Cancel leaves the node
 * untouched.
 */
#include "CORVANE/ui/dialogs/ESPropsDialog.h"

#include "CORVANE/ui/dialogs/ProfileKeys.h"

namespace corvane::ui {

namespace {

struct Field {
    int edit;
    std::string_view key;
};
// Each edit id is one above the label id named in the constructor (259 goes with label 258,
// "Title").
constexpr Field kFields[] = {
    {259, "Info\\Title"}, {261, "Info\\Author"}, {263, "Info\\Subject"}, {265, "Info\\Keywords"}};

} // namespace

CESPropsDialog::CESPropsDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent)
    : InterfaceDialog(ui, 217, "MainSettings\\Application\\Dialogs\\ESProperties",
                      {{258, "Title"},
                       {260, "Author"},
                       {262, "Subject"},
                       {264, "Keywords"},
                       {IDOK, "CaptionOK"},
                       {IDCANCEL, "CaptionCancel"}},
                      parent),
      pdf_(pdf) {
    // Fills the edits after the base constructor has built the controls from template 217.
    for (const Field& field : kFields)
        SetControlText(field.edit, QString::fromStdString(GetKey(pdf_, field.key)));
}

void CESPropsDialog::OnOK() {
    // All four keys are written, so an edit emptied by the user stores an empty text.
    for (const Field& field : kFields)
        SetKey(pdf_, field.key, ControlText(field.edit).toStdString());
    EndDialog(IDOK);
}

} // namespace corvane::ui
