#pragma once
// The user interface as the converters use it: InstallUserInterface registers, for the process,
// the wizard that Convert runs and the dialogs of the questions a conversion asks (document
// password, PDF passwords, page range, worksheet, messages). The module calls it once at load.

#include "CORVANE/converters/ConversionWizard.h"
#include "CORVANE/ui/UiResources.h"

#include <memory>

namespace corvane::ui {

void InstallUserInterface();

// The installation's texts and skin: the localisation archive and the user-interface settings
// file named by the Data folder's preferences (read without keeping them open: they are the
// service's).
std::unique_ptr<UiResources> LoadInstalledUiResources();

// Makes sure an application object exists for the dialogs (a host that is not itself a Qt
// program gets one that lives as long as the process). Throws std::runtime_error when there is
// no display to show dialogs on.
void EnsureApplication();

// The wizard as Convert runs it: a CWizardDlg over the installation's texts and skin and the
// process's profiles, run modally.
class ConversionWizardDialog : public converters::ConversionWizard {
public:
    explicit ConversionWizardDialog(int16_t runType) : runType_(runType) {}
    int RunModal() override;

private:
    int16_t runType_;
};

} // namespace corvane::ui
