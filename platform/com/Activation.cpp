/*
 * Creates COM objects by CLSID from three sources, tried in order: a factory in this process's
 * class table, a server module named under the registry's InprocServer32 and loaded with dlopen,
 * then a local or remote server over the bus. Loaded modules stay in a second table, keyed by
 * path, until CoFreeUnusedLibraries finds their DllCanUnloadNow answering S_OK. Both tables are
 * function-local statics, each guarded by its own mutex. Failures leave text in the thread's error
 * info through Fail.
 */
#include "platform/com/Activation.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteClient.h"
#include "platform/paths/Paths.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

#include <map>
#include <mutex>

#include <dlfcn.h>

namespace corvane::com {

namespace {

struct InprocClass {
    std::u16string progId;
    ClassFactory factory;
};

struct ClassTable {
    std::mutex lock;
    std::map<CLSID, InprocClass, GuidLess> classes;
};

ClassTable& Table() {
    static ClassTable table;
    return table;
}

// Records the text as the thread's error info and passes hr through, so a caller can write return
// Fail(...).
HRESULT Fail(HRESULT hr, const std::string& text) {
    SetErrorInfo({platform::toUtf16(text), {}});
    return hr;
}

// Per-thread count of CoInitializeEx calls not yet balanced by CoUninitialize.
thread_local int initCount = 0;

// In-process server modules loaded for their classes, by path; each stays loaded until
// CoFreeUnusedLibraries finds it unused.
struct LoadedModules {
    std::mutex lock;
    std::map<std::string, void*> handles;
};

LoadedModules& Modules() {
    static LoadedModules modules;
    return modules;
}

// The module named by HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, empty when there is none.
std::string InprocServerPath(const CLSID& clsid) {
    registry::RegKey key;
    std::string path;
    if (key.Open(registry::HKEY_CLASSES_ROOT, "CLSID\\" + clsid.toString() + "\\InprocServer32") !=
            registry::ERROR_SUCCESS ||
        key.QueryStringValue("", path) != registry::ERROR_SUCCESS)
        return {};
    return path;
}

// Loads the module at `path` (once) and asks its DllGetClassObject for the class object.
HRESULT ClassObjectFromModule(const std::string& path, const CLSID& clsid,
                              ComPtr<IClassFactory>& factory) {
    void* handle = nullptr;
    {
        auto& m = Modules();
        std::lock_guard guard(m.lock);
        auto it = m.handles.find(path);
        if (it == m.handles.end()) {
            // A path is opened once; later requests reuse the handle stored below. RTLD_LOCAL
            // keeps the module's symbols out of the global lookup.
            handle = dlopen(platform::nativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                return Fail(CO_E_DLLNOTFOUND, "the in-process server " + path +
                                                  " could not be loaded: " + (why ? why : "unknown"));
            }
            it = m.handles.emplace(path, handle).first;
        }
        handle = it->second;
    }
    auto entry = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, kDllGetClassObject));
    if (!entry) return Fail(CO_E_ERRORINDLL, "the in-process server " + path + " has no " +
                                                 kDllGetClassObject);
    void* object = nullptr;
    const HRESULT hr = entry(clsid, IClassFactory::kIid, &object);
    // Adopt takes over the reference that DllGetClassObject handed out.
    factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(object));
    // A success code with no object becomes E_NOINTERFACE, so the caller never calls through an
    // empty factory.
    if (Succeeded(hr) && !factory) return Fail(E_NOINTERFACE, "the in-process server gave no class object");
    return hr;
}

} // namespace

void RegisterInprocClass(const CLSID& clsid, std::u16string progId, ClassFactory factory) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    t.classes[clsid] = {std::move(progId), std::move(factory)};
}

void RevokeInprocClass(const CLSID& clsid) {
    auto& t = Table();
    std::lock_guard guard(t.lock);
    t.classes.erase(clsid);
}

HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    {
        auto& t = Table();
        std::lock_guard guard(t.lock);
        // The first class in CLSID order whose non-empty ProgID matches wins, so two classes
        // sharing a ProgID resolve to the lower CLSID.
        for (const auto& [id, c] : t.classes)
            if (!c.progId.empty() && detail::NameEquals(c.progId, progId)) {
                *clsid = id;
                return S_OK;
            }
    }
    // Classes of other servers: HKEY_CLASSES_ROOT\<ProgID>\CLSID, as their registration wrote it.
    std::string name = platform::toUtf8(progId);
    // A backslash would reach into a subkey path, so such names are rejected before the registry
    // is read, as are empty ones.
    if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    registry::RegKey key;
    std::string text;
    if (key.Open(registry::HKEY_CLASSES_ROOT, name + "\\CLSID") != registry::ERROR_SUCCESS ||
        key.QueryStringValue("", text) != registry::ERROR_SUCCESS)
        return CO_E_CLASSSTRING;
    auto parsed = platform::Guid::parse(text);
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid,
                         void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) {
        ClassFactory factory;
        {
            auto& t = Table();
            std::lock_guard guard(t.lock);
            auto it = t.classes.find(clsid);
            // The factory is copied out so that it runs after the lock is released; a factory that
            // registers or revokes classes would otherwise block on this mutex.
            if (it != t.classes.end()) factory = it->second.factory;
        }
        if (factory) {
            ComPtr<IUnknown> object;
            try {
                object = factory();
            } catch (const std::exception& e) {
                return Fail(E_FAIL, std::string("the class could not make an object: ") + e.what());
            }
            if (!object) return Fail(E_OUTOFMEMORY, "the class made no object");
            return object->QueryInterface(iid, out);
        }
        // A class registered with an in-process server module: load it and ask its class object.
        if (const std::string path = InprocServerPath(clsid); !path.empty()) {
            ComPtr<IClassFactory> classObject;
            const HRESULT hr = ClassObjectFromModule(path, clsid, classObject);
            if (Failed(hr)) return hr;
            return classObject->CreateInstance(nullptr, iid, out);
        }
    }
    // Reached when the context excludes in-process classes or nothing in-process serves the class.
    // For example, CLSCTX_SERVER (0x15) holds 0x1 and 0x4, so an unknown in-process class falls
    // through to the bus.
    if (context & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER))
        return detail::CreateRemoteInstance(clsid, iid, out);
    return Fail(REGDB_E_CLASSNOTREG, "class " + clsid.toString() + " is not registered");
}

void CoFreeUnusedLibraries() {
    auto& m = Modules();
    std::lock_guard guard(m.lock);
    // erase returns the following iterator, so the loop advances by hand only in the branch that
    // keeps the module.
    for (auto it = m.handles.begin(); it != m.handles.end();) {
        // A module without DllCanUnloadNow stays loaded.
        auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(it->second, kDllCanUnloadNow));
        if (canUnload && canUnload() == S_OK) {
            dlclose(it->second);
            it = m.handles.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT OleRun(IUnknown* object) {
    return object ? S_OK : E_INVALIDARG;
}

HRESULT CoInitializeEx(void*, uint32_t) {
    // Post-increment: the first call sees 0 and returns S_OK, and later ones return S_FALSE; every
    // call raises the count.
    return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Calls past zero are ignored, so the count never goes negative.
    if (initCount > 0) --initCount;
}

} // namespace corvane::com
