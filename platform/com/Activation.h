#pragma once
// Creating objects by class: CoCreateInstance finds a class registered in this process first and
// otherwise asks the class's local server over D-Bus (LocalServer.h), which D-Bus starts when it
// is not running (ServiceFiles.h).

#include "platform/com/ComObject.h"

#include <functional>
#include <string>

namespace corvane::com {

// Class contexts: where CoCreateInstance may look.
inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr uint32_t CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr uint32_t CLSCTX_SERVER = 0x15;
inline constexpr uint32_t CLSCTX_ALL = 0x17;

// Makes a new object of one class; throws (any exception) or returns empty when it cannot.
using ClassFactory = std::function<ComPtr<IUnknown>()>;

// Registers a class served by this process (an in-process server, or a test double).
// A later registration of the same CLSID replaces the earlier one.
void RegisterInprocClass(const CLSID& clsid, std::u16string progId, ClassFactory factory);
void RevokeInprocClass(const CLSID& clsid);

// The class of a ProgID (letter case ignored): a class registered in this process, else the
// registry's HKEY_CLASSES_ROOT\<ProgID>\CLSID. CO_E_CLASSSTRING when neither knows it.
HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID* clsid);

// Creates an object of `clsid` and queries it for `iid`. `*out` gets the reference (cast to the
// interface's class). In-process classes win when the context allows them: a class registered in
// this process, else a module named by HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, loaded
// with dlopen and asked through its DllGetClassObject (ClassFactory.h). With CLSCTX_LOCAL_SERVER
// the class's local server is called, giving a proxy. Failures: REGDB_E_CLASSNOTREG (nobody
// serves the class), CO_E_DLLNOTFOUND / CO_E_ERRORINDLL (the module cannot be loaded or has no
// entry), CO_E_SERVER_EXEC_FAILURE (its server could not be started), E_NOINTERFACE; the
// thread's error info then says what happened.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid,
                         void** out);

template <class I> HRESULT CoCreateInstance(const CLSID& clsid, uint32_t context, ComPtr<I>* out) {
    if (!out) return E_POINTER;
    void* p = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, context, I::kIid, &p);
    *out = ComPtr<I>::Adopt(static_cast<I*>(p));
    return hr;
}

// Unloads the in-process server modules whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Puts an object into its running state: in-process objects and proxies already are, so this
// checks that there is an object (E_INVALIDARG otherwise) and succeeds.
HRESULT OleRun(IUnknown* object);

// COM on a thread: counted, nothing else to set up here. CoInitializeEx returns S_OK the first
// time on a thread and S_FALSE after that; each call is balanced by one CoUninitialize.
HRESULT CoInitializeEx(void* reserved = nullptr, uint32_t model = 0);
void CoUninitialize();

} // namespace corvane::com
