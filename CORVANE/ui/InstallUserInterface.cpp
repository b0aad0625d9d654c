/*
 * Prepares the process-wide user interface. It registers a wizard factory and a shared
 * DialogServices, and guarantees a single QApplication exists before any dialog is shown. It also
 * locates the installation's texts and skin through the Data folder's preferences. RunModal
 * combines these pieces: it creates the application, loads the resources, then runs the wizard.
 */
#include "CORVANE/ui/InstallUserInterface.h"

#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/ui/DialogServices.h"
#include "CORVANE/ui/wizard/WizardDlg.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/preferences/Preferences.h"

#include <QApplication>
#include <stdexcept>

namespace corvane::ui {

void EnsureApplication() {
    // A host that already has an application object keeps its own.
    if (QCoreApplication::instance()) return;
    // Without a display the default platform would end the process; say why instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        throw std::runtime_error("There is no display to show the conversion wizard on "
                                 "(neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "corvane";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process: an application object cannot be made twice.
    new QApplication(argc, argv);
}

std::unique_ptr<UiResources> LoadInstalledUiResources() {
    const ApplicationPaths& paths = ApplicationPaths::Instance();
    XmlDocument preferences;
    preferences.Load(paths.DataFolder() + "preferences.dat");
    // With no readable preferences, the resources have texts from an empty archive and no skin.
    if (!preferences.GetRoot()) return std::make_unique<UiResources>(std::string(), std::string());
    const std::string archive = paths.Resolve(preferences.GetValue(prefkeys::kLocalization));
    const std::string folder = paths.Resolve(preferences.GetValue(prefkeys::kInterfaceDir));
    const std::string file = preferences.GetValue(prefkeys::kInterfaceFile);
    // The settings path is built only when both folder and file are known, joined with a
    // backslash.
    const std::string settings =
        folder.empty() || file.empty() ? std::string() : folder + "\\" + file;
    return std::make_unique<UiResources>(archive, settings);
}

int ConversionWizardDialog::RunModal() {
    EnsureApplication();
    // Loaded afresh on each run and kept until RunModal returns, so it outlives the wizard that
    // uses it.
    std::unique_ptr<UiResources> ui = LoadInstalledUiResources();
    CWizardDlg wizard(*ui, runType_, converters::ProfileSession::Instance());
    // Any result other than IDOK is reported as cancel.
    return wizard.DoModal() == IDOK ? converters::IDOK : converters::IDCANCEL;
}

void InstallUserInterface() {
    converters::SetWizardFactory(
        [](int16_t runType) -> std::unique_ptr<converters::ConversionWizard> {
            return std::make_unique<ConversionWizardDialog>(runType);
        });
    // Without resources, these dialogs load the installation's texts when the first question is
    // asked.
    converters::SetUserDialogs(std::make_shared<DialogServices>());
}

} // namespace corvane::ui
