#include "platform/com/Activation.h"

#include "platform/com/Dispatch.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteClient.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

#include <map>
#include <mutex>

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

HRESULT Fail(HRESULT hr, const std::string& text) {
    SetErrorInfo({platform::toUtf16(text), {}});
    return hr;
}

thread_local int initCount = 0;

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
        for (const auto& [id, c] : t.classes)
            if (!c.progId.empty() && detail::NameEquals(c.progId, progId)) {
                *clsid = id;
                return S_OK;
            }
    }
    // Classes of other servers: HKEY_CLASSES_ROOT\<ProgID>\CLSID, as their registration wrote it.
    std::string name = platform::toUtf8(progId);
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
    }
    if (context & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER))
        return detail::CreateRemoteInstance(clsid, iid, out);
    return Fail(REGDB_E_CLASSNOTREG, "class " + clsid.toString() + " is not registered");
}

HRESULT OleRun(IUnknown* object) {
    return object ? S_OK : E_INVALIDARG;
}

HRESULT CoInitializeEx(void*, uint32_t) {
    return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initCount > 0) --initCount;
}

} // namespace corvane::com
