#pragma once
// Setting an installed corvane up for the user who runs it, and taking it away again: the data
// folder, the conversion service (its systemd user unit and D-Bus activation files), the
// converter classes, the Office add-in, the file manager's context-menu handler and desktop
// entries, the virtual printer with its property-sheet plug-in, and the Office host's
// installation keys. Each step reports one line; a failed step is reported and the others run.

#include <filesystem>
#include <functional>
#include <string>

namespace corvane::setup {

struct InstalledLayout {
    std::filesystem::path programs; // the programs and modules, with data.dat (…/lib/corvane)
    std::filesystem::path data;     // the installed data: <product name>/Data/… (…/share/corvane/data)
    std::filesystem::path desktop;  // the desktop entries as installed (…/share)
};

// The layout of the installation holding the running program.
InstalledLayout LayoutOfThisInstallation();

inline constexpr char kPrinterName[] = "corvane PDF";
inline constexpr char kPrinterGuid[] = "{BBD3CCB6-C626-4985-A741-8738323D2536}";
inline constexpr char kNotifyClass[] = "corvaneserv.VeskNotify";

using Report = std::function<void(bool ok, const std::string& step)>;

// Whether this user's set-up is there (the data folder and the converter classes' registration).
bool IsSetUp(const InstalledLayout& layout);

// True when every step succeeded.
bool Install(const InstalledLayout& layout, const Report& report);
bool Remove(const InstalledLayout& layout, const Report& report);

} // namespace corvane::setup
