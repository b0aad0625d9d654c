// An in-process server module for the tests: serves the test class through the module entry
// points, as a server module registered under InprocServer32 does.

#include "TestClass.h"
#include "platform/com/ClassFactory.h"

using namespace corvane::com;

namespace {
constexpr CLSID kModuleClass = GuidOf("{7E8F9A0B-1C2D-4E3F-8A9B-0C1D2E3F4A5B}");
}

extern "C" __attribute__((visibility("default"))) HRESULT
DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kModuleClass) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassObject::Create([] { return ComPtr<IUnknown>(new test::TestObject); }, iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return ModuleUsage() == 0 ? S_OK : S_FALSE;
}
