/*
 * Implements the ready-made class object and the module-wide usage counter that DllCanUnloadNow
 * consults. LockServer moves that counter directly, alongside the counting that each ModuleObject
 * does.
 */
#include "platform/com/ClassFactory.h"

#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

namespace corvane::com {

std::atomic<long>& ModuleUsage() {
    // A function-local static, so the whole module shares one counter.
    static std::atomic<long> usage{0};
    return usage;
}

HRESULT ClassObject::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<IUnknown> object;
    try {
        // An exception from make_ becomes E_FAIL, with its text as the thread's error info.
        object = make_();
    } catch (const std::exception& e) {
        SetErrorInfo({platform::toUtf16(e.what()), {}});
        return E_FAIL;
    }
    if (!object) return E_OUTOFMEMORY;
    return object->QueryInterface(iid, out);
}

HRESULT ClassObject::LockServer(bool lock) {
    if (lock)
        ++ModuleUsage();
    else
        --ModuleUsage();
    return S_OK;
}

HRESULT ClassObject::Create(Make make, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    ComPtr<ClassObject> object(new ClassObject(std::move(make)));
    return object->QueryInterface(iid, out);
}

} // namespace corvane::com
