/*
 * Carries out the per-user set-up and its removal as sequences of steps run through Steps. Steps
 * clears a shared error string before each step, reports one line and keeps the overall result.
 * Install copies the data folder, writes the Office host's keys, and registers the service, the
 * modules, the virtual printer and the desktop entries. Remove undoes these in another order,
 * modules first and data folder last. The product name read from data.dat names both the installed
 * data and the user's data folder, so a missing or empty file leaves those paths empty.
 */
#include "setup/Installation.h"

#include "outside/office/addins/CommandBarStore.h"
#include "outside/office/addins/HostedApplication.h"
#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/PropertyPages.h"
#include "outside/vesk/SpoolFolder.h"
#include "platform/com/HResult.h"
#include "platform/paths/Paths.h"
#include "platform/registry/RegKey.h"
#include "platform/shell/RunProgram.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>

namespace corvane::setup {

namespace fs = std::filesystem;

namespace {

// Install registers each of these in this order, and Remove unregisters them in the same order.
constexpr const char* kModules[] = {"CORVANE.so", "corvaneaddin.so", "corvane-shell.so"};
constexpr const char* kOfficeVersionKey = "SOFTWARE\\Microsoft\\Office\\12.0";

// Reads the whole of data.dat, keeps the bytes before the first zero byte and trims trailing
// newlines, carriage returns and spaces; a missing file gives an empty name.
std::string ProductName(const InstalledLayout& layout) {
    std::ifstream in(layout.programs / "data.dat", std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
        name.pop_back();
    return name;
}

fs::path UserDataFolder(const InstalledLayout& layout) {
    const std::string common = platform::commonAppDataFolder();
    const std::string name = ProductName(layout);
    // An empty path means there is no data folder: CopyData fails, IsSetUp answers no and Remove
    // deletes nothing.
    if (common.empty() || name.empty()) return {};
    return fs::path(common) / name;
}

std::string HResultText(com::HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
    return text;
}

// Calls a module's registration entry; the reason in `error` when it fails.
bool CallModule(const fs::path& module, const char* entry, std::string& error) {
    // RTLD_NOW resolves every symbol at load, so a module with an unresolved dependency fails here
    // with dlerror's text.
    void* handle = dlopen(module.c_str(), RTLD_NOW);
    if (!handle) {
        error = dlerror();
        return false;
    }
    // The entry takes no arguments and returns an HRESULT; a module without it counts as E_FAIL.
    auto call = reinterpret_cast<com::HRESULT (*)()>(dlsym(handle, entry));
    const com::HRESULT hr = call ? call() : com::E_FAIL;
    // Modules stay loaded: objects they made may still be released by this process.
    if (!call) error = "no " + std::string(entry);
    else if (com::Failed(hr)) error = entry + std::string(" answered ") + HResultText(hr);
    return call && com::Succeeded(hr);
}

bool RunService(const InstalledLayout& layout, const char* sw, std::string& error) {
    // Runs corvane-serv from the programs folder with the one switch; success needs a start and
    // exit status 0, otherwise its output, with trailing newlines trimmed, becomes the reason.
    const auto result = platform::runProgram({(layout.programs / "corvane-serv").string(), sw});
    if (result.started && result.exitStatus == 0) return true;
    error = result.started ? result.output : "corvane-serv cannot be started";
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return false;
}

// Copies the installed data into the user's data folder; files the user already has stay.
bool CopyData(const InstalledLayout& layout, std::string& error) {
    const fs::path target = UserDataFolder(layout);
    const fs::path source = layout.data / ProductName(layout);
    // Both folders come from the product name, so an empty name also fails here.
    if (target.empty() || !fs::is_directory(source)) {
        error = "the installed data is missing (" + source.string() + ")";
        return false;
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    // skip_existing leaves files already in the target untouched, so a repeated set-up keeps the
    // user's edited files, while recursive copies the whole tree.
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (ec) error = ec.message();
    return !ec;
}

// The Office host's installation keys, one per application it plays.
bool WriteOfficeKeys(const InstalledLayout& layout) {
    bool ok = true;
    for (auto kind : office::PlayedApplications()) {
        registry::RegKey key;
        // The trailing && ok is evaluated last, so after one failure the remaining applications'
        // keys are still written and the result stays false.
        ok = key.Create(registry::HKEY_LOCAL_MACHINE, std::string(kOfficeVersionKey) + "\\" +
                                                          platform::toUtf8(office::RegistryNameOf(kind)) +
                                                          "\\InstallRoot") == registry::ERROR_SUCCESS &&
             key.SetStringValue("Path", layout.programs.string() + "/") == registry::ERROR_SUCCESS && ok;
    }
    return ok;
}

bool DeleteSubtree(registry::PredefinedKey root, const std::string& path) {
    // The path needs at least one backslash, because the child is deleted through its opened
    // parent.
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) return false;
    registry::RegKey parent;
    if (parent.Open(root, path.substr(0, cut), registry::KEY_ALL_ACCESS) != registry::ERROR_SUCCESS) return false;
    return parent.RecurseDeleteKey(path.substr(cut + 1)) == registry::ERROR_SUCCESS;
}

// Deletes `path` below `root`, then each parent it leaves empty, keeping the top `keep` levels.
void DeleteKeyAndEmptyParents(registry::PredefinedKey root, std::string path, size_t keep) {
    // The result is ignored, so the parents are still examined when the key was already gone.
    DeleteSubtree(root, path);
    auto depth = [](const std::string& p) {
        return static_cast<size_t>(std::count(p.begin(), p.end(), '\\')) + 1;
    };
    while (true) {
        const auto cut = path.rfind('\\');
        if (cut == std::string::npos) break;
        path.resize(cut);
        // With keep 1 and path A\B\C\D: D is deleted, then C and B while each is empty, and A
        // stays.
        if (depth(path) <= keep) break;
        std::vector<std::string> children, values;
        {
            registry::RegKey key;
            if (key.Open(root, path) != registry::ERROR_SUCCESS) break;
            key.SubKeyNames(children);
            key.ValueNames(values);
        }
        // The walk stops at the first parent that still holds subkeys or values, or that cannot be
        // deleted.
        if (!children.empty() || !values.empty() || !DeleteSubtree(root, path)) break;
    }
}

// Desktop entries and service menus: the installed ones when the desktop does not read the
// installation's share folder, with Exec naming the installed launcher.
std::vector<std::pair<fs::path, fs::path>> UserDesktopEntries(const InstalledLayout& layout) {
    std::vector<std::pair<fs::path, fs::path>> entries; // installed, user copy
    // An unset or empty XDG_DATA_DIRS falls back to the usual default list.
    std::string dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::stringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');) {
        std::error_code ec;
        // When a listed folder is the installed share folder, the desktop already finds the
        // entries there and no user copies are made; equivalent with an error code gives false for
        // folders that do not exist.
        if (!dir.empty() && fs::equivalent(dir, layout.desktop, ec)) return entries;
    }
    const char* home = std::getenv("XDG_DATA_HOME");
    const fs::path userShare = home && *home ? fs::path(home)
                                             : fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") /
                                                   ".local/share";
    for (const char* folder : {"applications", "kio/servicemenus"}) {
        std::error_code ec;
        // A missing folder sets ec and yields no entries. Only files named corvane-… are taken,
        // each paired with the same name under the user's share folder.
        for (const auto& file : fs::directory_iterator(layout.desktop / folder, ec))
            if (file.path().filename().string().rfind("corvane-", 0) == 0)
                entries.push_back({file.path(), userShare / folder / file.path().filename()});
    }
    return entries;
}

bool WriteDesktopEntries(const InstalledLayout& layout, std::string& error) {
    for (const auto& [installed, user] : UserDesktopEntries(layout)) {
        std::ifstream in(installed);
        std::stringstream text;
        for (std::string line; std::getline(in, line);) {
            // The 13-character prefix is replaced, so "Exec=corvane convert %F" becomes
            // Exec="<programs>/corvane" convert %F.
            if (line.rfind("Exec=corvane ", 0) == 0)
                line = "Exec=\"" + (layout.programs / "corvane").string() + "\" " + line.substr(13);
            text << line << '\n';
        }
        std::error_code ec;
        // A failure to create the folder shows up when the stream is checked below.
        fs::create_directories(user.parent_path(), ec);
        std::ofstream out(user);
        out << text.str();
        // The first entry that cannot be written ends the step; copies already written stay.
        if (!out) {
            error = "cannot write " + user.string();
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// Runs the set-up's steps in order, each reported with the reason it left in `error`; All() says
// whether every one succeeded.
class Steps {
public:
    explicit Steps(const Report& report) : report_(report) {}
    // Runs one step at once. The reason is appended only when the step failed and left one in
    // error, and a failure never stops later steps.
    void operator()(const std::function<bool()>& run, const std::string& what) {
        error.clear();
        const bool ok = run();
        report_(ok, what + (ok || error.empty() ? "" : ": " + error));
        all_ = all_ && ok;
    }
    bool All() const { return all_; }

    std::string error; // cleared before each step

private:
    // Held by reference, so the Report passed in must outlive this object, as it does within
    // Install and Remove.
    const Report& report_;
    bool all_ = true;
};

} // namespace

InstalledLayout LayoutOfThisInstallation() {
    // This static's address lies in the running module, whose folder is the programs folder; the
    // two macros give the data and desktop folders relative to it.
    static const int anchor = 0;
    const fs::path programs = platform::moduleFolderOf(&anchor);
    return {programs, programs / CORVANE_SETUP_DATA_FROM_PROGRAMS, programs / CORVANE_SETUP_SHARE_FROM_PROGRAMS};
}

bool IsSetUp(const InstalledLayout& layout) {
    const fs::path data = UserDataFolder(layout);
    registry::RegKey converter;
    // Either part missing counts as not set up, so --if-needed runs the whole set-up again.
    return !data.empty() && fs::is_directory(data) &&
           converter.Open(registry::HKEY_CLASSES_ROOT, "CORVANE.WordConverter\\CLSID") == registry::ERROR_SUCCESS;
}

bool Install(const InstalledLayout& layout, const Report& report) {
    Steps step(report);
    std::string& error = step.error;
    // Each lambda writes its reason through this reference. Steps run at once, so capturing the
    // loop's module by reference stays valid.
    step([&] { return CopyData(layout, error); }, "data folder " + UserDataFolder(layout).string());
    step([&] { return WriteOfficeKeys(layout); }, "Office host: installation keys");
    step([&] { return RunService(layout, "-RegServer", error); }, "conversion service: registered");
    for (const char* module : kModules)
        step([&] { return CallModule(layout.programs / module, "DllRegisterServer", error); },
             std::string(module) + ": registered");
    step(
        [&] {
            return vesk::registerPrinter(
                       {kPrinterName, kPrinterGuid, vesk::kDefaultDpi, vesk::kDefaultDpi, kNotifyClass}) &&
                   vesk::registerPropertyPagePlugin(kPrinterName, "corvane-prn",
                                                    (layout.programs / "corvane-prn.so").string());
        },
        std::string("virtual printer \"") + kPrinterName + "\" with its About page");
    step([&] { return WriteDesktopEntries(layout, error); }, "desktop entries");
    return step.All();
}

bool Remove(const InstalledLayout& layout, const Report& report) {
    Steps step(report);
    std::string& error = step.error;
    // The add-in takes its command bars out of the host's applications, which it reaches by
    // their ProgIDs as served in this process.
    office::RegisterApplicationClasses();
    // The modules are unregistered before the printer, the service and the Office keys are
    // removed.
    for (const char* module : kModules)
        step([&] { return CallModule(layout.programs / module, "DllUnregisterServer", error); },
             std::string(module) + ": unregistered");
    step(
        [&] {
            vesk::unregisterPropertyPagePlugin(kPrinterName, "corvane-prn");
            const bool removed = vesk::unregisterPrinter(kPrinterName);
            // The printer's spool folder goes with it, and the spool when no other printer uses it.
            std::error_code ignored;
            const fs::path spool = vesk::SpoolFolder::Default().root();
            fs::remove_all(spool / kPrinterGuid, ignored);
            fs::remove(spool, ignored); // only when empty
            return removed;
        },
        std::string("virtual printer \"") + kPrinterName + "\" removed");
    step([&] { return RunService(layout, "-UnregServer", error); }, "conversion service: unregistered");
    step(
        [&] {
            // With keep 1, each application's key goes, then every emptied parent up to the top
            // level, which stays.
            for (auto kind : office::PlayedApplications())
                DeleteKeyAndEmptyParents(registry::HKEY_LOCAL_MACHINE,
                                         std::string(kOfficeVersionKey) + "\\" +
                                             platform::toUtf8(office::RegistryNameOf(kind)),
                                         1);
            std::error_code ignored;
            // The add-in's command-bar store is removed too; errors are ignored and the step
            // always succeeds.
            fs::remove_all(office::CommandBarStore::DefaultFolder(), ignored);
            return true;
        },
        "Office host: installation keys and command bars removed");
    step(
        [&] {
            std::error_code ignored;
            for (const auto& [installed, user] : UserDesktopEntries(layout))
                fs::remove(user, ignored);
            return true;
        },
        "desktop entries removed");
    // Computed before the step so the report names the folder; with an empty path nothing is
    // deleted and the step succeeds.
    const fs::path data = UserDataFolder(layout);
    step(
        [&] {
            std::error_code ec;
            if (!data.empty()) fs::remove_all(data, ec);
            if (ec) error = ec.message();
            return !ec;
        },
        "data folder " + data.string() + " removed");
    return step.All();
}

} // namespace corvane::setup
