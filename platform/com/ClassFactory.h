#pragma once
// In-process servers: the class factory interface a server module hands out, a ready-made class
// object for a class with a default constructor, and the entry points every in-process server
// module exports (the registry's InprocServer32 names the module; CoCreateInstance loads it and
// asks DllGetClassObject, see Activation.h).
//
//   extern "C" HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
//       if (clsid == kClsidCounter) return ClassObject<Counter>::Create(iid, out);
//       return CLASS_E_CLASSNOTAVAILABLE;
//   }

#include "platform/com/ComObject.h"

#include <atomic>
#include <functional>

namespace corvane::com {

class IClassFactory : public IUnknown {
public:
    static constexpr IID kIid = GuidOf("{00000001-0000-0000-C000-000000000046}");
    using Base = IUnknown;

    // A new object of the class, asked for `iid`. CLASS_E_NOAGGREGATION when `outer` is given.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    // Keeps the module loaded while locked (counted).
    virtual HRESULT LockServer(bool lock) = 0;
};

// The objects and locks alive in this module: DllCanUnloadNow answers S_OK only at zero.
// Classes served by a module count themselves (ModuleObject below).
std::atomic<long>& ModuleUsage();

// Counts an object of a served class for as long as it lives.
class ModuleObject {
public:
    ModuleObject() { ++ModuleUsage(); }
    ModuleObject(const ModuleObject&) : ModuleObject() {}
    ~ModuleObject() { --ModuleUsage(); }
};

// The class object of a class: makes objects with `make`, answers QueryInterface for
// IClassFactory, and counts itself while it lives.
class ClassObject : public ComObject<IClassFactory>, private ModuleObject {
public:
    using Make = std::function<ComPtr<IUnknown>()>;
    explicit ClassObject(Make make) : make_(std::move(make)) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

    // Hands out a new class object for `make` as interface `iid`.
    static HRESULT Create(Make make, const IID& iid, void** out);

private:
    Make make_;
};

// The entry points of an in-process server module, looked up by these names.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";

} // namespace corvane::com
