// The entry points of corvane-shell, the file manager's context-menu handler (an in-process COM
// server): the class object of MSOContextMenuExt, the unload check, and registration.

#include "corvane-shell/ContextMenuExt.h"
#include "corvane-shell/ShellRegistration.h"
#include "platform/com/ClassFactory.h"
#include "platform/paths/Paths.h"
#include "platform/shell/StartDetached.h"

#define CORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace corvane;

namespace {

// Its address is a point inside this module, passed to the path lookups to find the module's own
// file and folder.
void ModuleAnchor() {}

// The launcher lies beside this module.
const std::string& LauncherFolder() {
    // Computed on the first call and kept afterwards, so every handler shares the same folder.
    static const std::string folder = platform::moduleFolderOf(reinterpret_cast<const void*>(&ModuleAnchor));
    return folder;
}

} // namespace

CORVANE_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out) {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // Only the handler class is served; other CLSIDs are refused before a class object is made.
    if (clsid != shellext::kClsidContextMenuExt) return com::CLASS_E_CLASSNOTAVAILABLE;
    return com::ClassObject::Create(
        [] {
            // Each creation builds a new handler with the flags read at load and startDetached as
            // its launcher start. The cast picks the IUnknown base through IMSOContextMenuExt.
            auto* ext = new shellext::MSOContextMenuExt(shellext::ProcessOfficePresence(), LauncherFolder(),
                                                        platform::startDetached);
            return com::ComPtr<com::IUnknown>(static_cast<shellext::IMSOContextMenuExt*>(ext));
        },
        iid, out);
}

CORVANE_EXPORT com::HRESULT DllCanUnloadNow() {
    // Returns S_OK only when the usage count, raised and lowered by the handler's constructor and
    // destructor, is back at zero.
    return com::ModuleUsage() == 0 ? com::S_OK : com::S_FALSE;
}

CORVANE_EXPORT com::HRESULT DllRegisterServer() {
    const std::string module = platform::modulePathOf(reinterpret_cast<const void*>(&ModuleAnchor));
    // Without the module's own path, nothing is written.
    if (module.empty()) return com::E_UNEXPECTED;
    return shellext::RegisterShellExtension(module);
}

CORVANE_EXPORT com::HRESULT DllUnregisterServer() {
    return shellext::UnregisterShellExtension();
}
