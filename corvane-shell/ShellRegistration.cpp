/*
 * Writes and removes the registry entries that make the file manager use the handler. Registration
 * runs in a fixed order: first the approval value under HKEY_LOCAL_MACHINE, then the AppID, class,
 * type library and interface entries, then the handler key under "*". The handler key is therefore
 * written only after every earlier step succeeded. Unregistration removes the approval value, the
 * class entry and the listed HKEY_CLASSES_ROOT keys.
 */
#include "corvane-shell/ShellRegistration.h"

#include "corvane-shell/ContextMenuExt.h"
#include "platform/com/ClassRegistration.h"
#include "platform/registry/RegKey.h"

#include <filesystem>

namespace corvane::shellext {

namespace {

using namespace corvane::registry;

const com::ClassEntry kEntry{kClsidContextMenuExt, "MSOContextMenuExt Class",
                             "corvane-shell.MSOContextMenuExt.1", "corvane-shell.MSOContextMenuExt", true};

// Every call in the braced list has already run before First is entered, so each step executes
// even after an earlier failure. First returns the earliest failure in list order, or S_OK.
com::HRESULT First(std::initializer_list<com::HRESULT> results) {
    for (com::HRESULT hr : results)
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

} // namespace

com::HRESULT RegisterShellExtension(const std::string& modulePath) {
    {
        RegKey approved;
        // A failure here returns E_ACCESSDENIED before anything else is written.
        if (approved.Create(HKEY_LOCAL_MACHINE, kApprovedKey, KEY_WRITE) != ERROR_SUCCESS ||
            approved.SetStringValue(kClsidContextMenuExt.toString(), "MSOContextMenuExt extension") !=
                ERROR_SUCCESS)
            return com::E_ACCESSDENIED;
    }
    com::HRESULT hr = First({
        com::RegisterAppIdEntry(kAppIdShell, "corvane-shell", "corvane-shell.DLL"),
        com::RegisterClassEntry(kEntry, {"InprocServer32", modulePath, "Apartment"}, kAppIdShell,
                                kShellTypeLib),
        com::RegisterTypeLibEntry(kShellTypeLib, "1.0", "corvane-shell 1.0 Type Library", modulePath,
                                  std::filesystem::path(modulePath).parent_path().string()),
        com::RegisterInterfaceEntry(IMSOContextMenuExt::kIid, "IMSOContextMenuExt", kShellTypeLib, "1.0"),
    });
    if (com::Failed(hr)) return hr;
    RegKey handler;
    // The default value names the class. It is written last, so a failing step above leaves no
    // handler key pointing at an incomplete class.
    if (handler.Create(HKEY_CLASSES_ROOT, kHandlerKey) != ERROR_SUCCESS ||
        handler.SetStringValue("", kClsidContextMenuExt.toString()) != ERROR_SUCCESS)
        return com::E_ACCESSDENIED;
    return com::S_OK;
}

com::HRESULT UnregisterShellExtension() {
    {
        RegKey approved;
        // An approval key that cannot be opened is passed over; the result depends only on the two
        // removals below.
        if (approved.Open(HKEY_LOCAL_MACHINE, kApprovedKey, KEY_WRITE) == ERROR_SUCCESS)
            approved.DeleteValue(kClsidContextMenuExt.toString()); // a failure is ignored
    }
    // The AppID parent key stays; only the entries of this handler go.
    return First({
        com::UnregisterClassEntry(kEntry),
        com::RemoveClassesRootKeys({kHandlerKey, "TypeLib\\" + kShellTypeLib.toString(),
                                    "Interface\\" + IMSOContextMenuExt::kIid.toString(),
                                    "AppID\\" + kAppIdShell.toString(), "AppID\\corvane-shell.DLL"}),
    });
}

} // namespace corvane::shellext
