// The entry points of corvaneaddin, an in-process COM server: the class object of Connect, the
// unload check, and registration.

#include "corvaneaddin/AddinRegistration.h"
#include "corvaneaddin/Connect.h"
#include "platform/com/ClassFactory.h"
#include "platform/paths/Paths.h"

#define CORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace corvane;

namespace {
// Its address lies in this module and is passed to modulePathOf to find the module's own file.
void ModuleAnchor() {}
} // namespace

CORVANE_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid,
                                              void** out) {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // Only the Connect class is served; any other CLSID is refused before a class object is made.
    if (clsid != addin::kClsidConnect) return com::CLASS_E_CLASSNOTAVAILABLE;
    // Each creation makes a new Connect; the cast to IDispatch selects one IUnknown base for the
    // ComPtr.
    return com::ClassObject::Create(
        [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(new addin::Connect)); },
        iid, out);
}

CORVANE_EXPORT com::HRESULT DllCanUnloadNow() {
    // Returns S_OK only when the shared usage count is zero.
    return com::ModuleUsage() == 0 ? com::S_OK : com::S_FALSE;
}

CORVANE_EXPORT com::HRESULT DllRegisterServer() {
    const std::string module = platform::modulePathOf(reinterpret_cast<const void*>(&ModuleAnchor));
    // Without the module's own path, nothing is registered.
    if (module.empty()) return com::E_UNEXPECTED;
    return addin::RegisterAddin(module);
}

CORVANE_EXPORT com::HRESULT DllUnregisterServer() {
    return addin::UnregisterAddin();
}
