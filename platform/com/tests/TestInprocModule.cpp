// An in-process server module for the tests: serves one class through the module entry points,
// as a server module registered under InprocServer32 does.

#include "ModuleClass.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/text/Utf16.h"

using namespace corvane::com;
using corvane::com::test::IModuleObject;

namespace {

// Dispatch calls reach this object through the table in Members; Echo is its IModuleObject method.
class EchoObject : public DispatchObject<EchoObject, IModuleObject>, private ModuleObject {
public:
    static std::span<const DispatchMember<EchoObject>> Members() {
        // Built once as a function-local static; the fourth field equals the number of arguments
        // each handler reads.
        static const DispatchMember<EchoObject> members[] = {
            {1, u"Echo", DISPATCH_METHOD, 1,
             [](EchoObject& self, DispatchArgs& a, Variant& r) {
                 std::u16string out;
                 const HRESULT hr = self.Echo(a.Str(0), &out);
                 r = Variant(out);
                 return hr;
             }},
            {2, u"Fail", DISPATCH_METHOD, 2,
             [](EchoObject&, DispatchArgs& a, Variant&) -> HRESULT {
                 // Never returns: the HRESULT comes from argument 0 and the message from argument
                 // 1, converted to UTF-8.
                 throw ComError(a.I4(0), corvane::platform::toUtf8(a.Str(1)));
             }},
        };
        return members;
    }
    HRESULT Echo(const std::u16string& text, std::u16string* out) override {
        *out = text;
        return S_OK;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT
DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != test::kModuleClass) return CLASS_E_CLASSNOTAVAILABLE;
    // Each instance request builds a new EchoObject, converted through IModuleObject to the
    // IUnknown the ComPtr holds.
    return ClassObject::Create([] { return ComPtr<IUnknown>(static_cast<IModuleObject*>(new EchoObject)); },
                               iid, out);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_OK only when ModuleUsage() reports zero; any other count answers S_FALSE.
    return ModuleUsage() == 0 ? S_OK : S_FALSE;
}
