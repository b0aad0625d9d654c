#pragma once
// The modal wizard that Convert runs. The user-interface library provides it: it registers a
// factory once (SetWizardFactory) and Convert constructs one wizard per call with the call's
// RunType and no parent window. An unattended run (corvane convert) installs its own wizard for
// the length of one call (ScopedWizardFactory), which drives the same run without dialogs.

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane::converters {

// Results of a modal run.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class ConversionWizard {
public:
    virtual ~ConversionWizard() = default;
    // Runs the wizard modally: IDOK when a conversion ran through its progress dialog and that
    // dialog ended with OK, IDCANCEL otherwise. Exceptions reach Convert, which reports them.
    virtual int RunModal() = 0;
};

// Makes the wizard for one Convert call; `runType` is the call's RunType (1: the host's active
// document; any other value: the document named by the source path, opened by the wizard).
using WizardFactory = std::function<std::unique_ptr<ConversionWizard>(int16_t runType)>;

// Registers the user interface's wizard for the process (replacing an earlier one).
void SetWizardFactory(WizardFactory factory);

// The wizard for one call: the scoped factory when one is installed, else the registered one.
// Throws std::runtime_error when neither exists (a module built without its user interface).
std::unique_ptr<ConversionWizard> MakeWizard(int16_t runType);

// Puts another factory in front of the registered one until the object is destroyed.
class ScopedWizardFactory {
public:
    explicit ScopedWizardFactory(WizardFactory factory);
    ~ScopedWizardFactory();
    ScopedWizardFactory(const ScopedWizardFactory&) = delete;
    ScopedWizardFactory& operator=(const ScopedWizardFactory&) = delete;

private:
    WizardFactory previous_;
};

} // namespace corvane::converters
