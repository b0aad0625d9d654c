// The entry points of the CORVANE module, an in-process COM server: class objects for the three
// converter classes, the unload check, and registration.

#include "CORVANE/converters/ConverterClasses.h"
#include "CORVANE/converters/ServerRegistration.h"
#include "platform/com/ClassFactory.h"
#include "platform/paths/Paths.h"

#ifdef CORVANE_WITH_UI
#include "CORVANE/ui/InstallUserInterface.h"
#endif

#include <mutex>

#define CORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace corvane;
using namespace corvane::converters;

namespace {

// The module's own file, found from an address inside it.
void ModuleAnchor() {}

// The wizard and dialogs register themselves once, before the first class object is handed out.
void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef CORVANE_WITH_UI
        ui::InstallUserInterface();
#endif
    });
}

} // namespace

CORVANE_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid,
                                              void** out) {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    for (const auto& info : kConverterClasses) {
        if (info.clsid != clsid) continue;
        InstallOnce();
        return com::ClassObject::Create([clsid] { return MakeConverter(clsid); }, iid, out);
    }
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

CORVANE_EXPORT com::HRESULT DllCanUnloadNow() {
    return com::ModuleUsage() == 0 ? com::S_OK : com::S_FALSE;
}

CORVANE_EXPORT com::HRESULT DllRegisterServer() {
    const std::string module = platform::modulePathOf(reinterpret_cast<const void*>(&ModuleAnchor));
    if (module.empty()) return com::E_UNEXPECTED;
    return RegisterConverterServer(module);
}

CORVANE_EXPORT com::HRESULT DllUnregisterServer() {
    return UnregisterConverterServer();
}
