#pragma once
// CFDSDialog: where PDF files go and what they are called (the output-naming settings): the
// document's folder or always one folder (typed or chosen), the document's name or a new
// unique name, and whether an existing file is replaced or the new one gets the date and time
// in its name. On OK the settings are stored and sent to the service at once, and the wizard is
// told so that it proposes the output path anew.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

namespace corvane::converters {
class FileNameSettings;
}

namespace corvane::ui {

class CFDSDialog : public InterfaceDialog {
public:
    // `saved` is called after the settings were stored and sent.
    CFDSDialog(const UiResources& ui, converters::FileNameSettings& settings,
               std::function<void()> saved, QWidget* parent = nullptr);

protected:
    void OnOK() override;

private:
    void UpdateEnabling();
    void Browse();

    converters::FileNameSettings& settings_;
    std::function<void()> saved_;
};

} // namespace corvane::ui
