/*
 * Finds the current user's COM add-ins for one application in the registry, connects them, and
 * exposes them to scripts through COMAddIns and COMAddIn dispatch objects. AddInSession::Start
 * puts every subkey whose LoadBehavior is 3 into the shared collection and tries to create and
 * connect each one, recording a failure text instead of stopping. A second pass then sends
 * OnStartupComplete. Shutdown also works in two passes and clears each entry's connection, while
 * the collection keeps listing every add-in it found.
 */
#include "outside/office/addins/ComAddIns.h"

#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

namespace corvane::office {

namespace {

constexpr uint16_t kGet = com::DISPATCH_PROPERTYGET;
constexpr uint16_t kPut = com::DISPATCH_PROPERTYPUT;
constexpr uint16_t kCall = com::DISPATCH_METHOD;

constexpr registry::DWORD kLoadAtStartup = 3;

// Builds the failure text from the step name, the HRESULT as eight hex digits and, when the
// thread's COM error info has a description, that description. For example, step "OnConnection"
// with code 0x80004005 gives "OnConnection failed (0x80004005)" followed by any description.
std::string Reason(com::HRESULT hr, const char* step) {
    std::string text = std::string(step) + " failed (0x";
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<uint32_t>(hr));
    text += code;
    text += ")";
    if (auto info = com::GetErrorInfo(); info && !info->description.empty())
        text += ": " + platform::toUtf8(info->description);
    return text;
}

} // namespace

std::string AddInsKey(std::u16string_view application) {
    return "Software\\Microsoft\\Office\\" + platform::toUtf8(application) + "\\Addins";
}

// Description, ProgId, Guid and Connect are read-only. Object has both a getter and a setter under
// the same DISPID, so an add-in can publish an object that a script later reads back.
std::span<const com::DispatchMember<COMAddInObject>> COMAddInObject::Members() {
    using Self = COMAddInObject;
    static const com::DispatchMember<Self> members[] = {
        {0, u"Description", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = self.description;
             return com::S_OK;
         }},
        {1, u"ProgId", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = self.progId;
             return com::S_OK;
         }},
        {2, u"Guid", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = platform::toUtf16(self.clsid.toString());
             return com::S_OK;
         }},
        {3, u"Connect", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = com::Variant::Bool(self.connected);
             return com::S_OK;
         }},
        {4, u"Object", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = self.object;
             return com::S_OK;
         }},
        {4, u"Object", kPut, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant&) {
             self.object = a[0];
             return com::S_OK;
         }},
    };
    return members;
}

std::span<const com::DispatchMember<COMAddInsObject>> COMAddInsObject::Members() {
    using Self = COMAddInsObject;
    static const com::DispatchMember<Self> members[] = {
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant& r) {
             // By 1-based index or by ProgID (letter case ignored).
             if (a[0].vt() == com::VT_BSTR) {
                 const std::string wanted = platform::toUtf8(a.Str(0));
                 // ProgIDs are compared after UTF-8 conversion: length first, then byte by byte
                 // with ASCII case folding. The first match in registry order wins.
                 for (const auto& addIn : self.addIns)
                     if (platform::toUtf8(addIn->progId).size() == wanted.size() &&
                         std::equal(wanted.begin(), wanted.end(),
                                    platform::toUtf8(addIn->progId).begin(), [](char x, char y) {
                                        return std::tolower(static_cast<unsigned char>(x)) ==
                                               std::tolower(static_cast<unsigned char>(y));
                                    })) {
                         r = com::Variant(com::ComPtr<com::IDispatch>(addIn.get()));
                         return com::S_OK;
                     }
             } else {
                 // Any non-string index is read as a 32-bit integer. Out-of-range values such as 0
                 // or Count+1 fall through to the error below.
                 const int32_t i = a.I4(0);
                 if (i >= 1 && static_cast<size_t>(i) <= self.addIns.size()) {
                     r = com::Variant(com::ComPtr<com::IDispatch>(self.addIns[i - 1].get()));
                     return com::S_OK;
                 }
             }
             throw com::ComError(com::E_INVALIDARG, "No such COM add-in: " +
                                                        platform::toUtf8(a[0].ToString()));
         }},
        {1, u"Count", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = static_cast<int32_t>(self.addIns.size());
             return com::S_OK;
         }},
        {2, u"Update", kCall, 0,
         [](Self&, com::DispatchArgs&, com::Variant&) { return com::S_OK; }},
    };
    return members;
}

AddInSession::AddInSession(std::u16string application)
    : application_(std::move(application)), collection_(new COMAddInsObject) {}

AddInSession::~AddInSession() {
    Shutdown();
}

// Guarded by started_, so a second call does nothing until Shutdown clears the flag. A missing
// Addins key just leaves progIds empty, so nothing is connected.
void AddInSession::Start(com::IDispatch* host) {
    if (started_) return;
    started_ = true;
    registry::RegKey addInsKey;
    std::vector<std::string> progIds;
    if (addInsKey.Open(registry::HKEY_CURRENT_USER, AddInsKey(application_)) == registry::ERROR_SUCCESS)
        addInsKey.SubKeyNames(progIds);
    for (const std::string& progId : progIds) {
        registry::RegKey key;
        // Subkeys that cannot be opened, or whose LoadBehavior is absent or not exactly 3, are
        // left out of the collection entirely.
        if (key.Open(addInsKey, progId) != registry::ERROR_SUCCESS) continue;
        registry::DWORD behavior = 0;
        if (key.QueryDWORDValue("LoadBehavior", behavior) != registry::ERROR_SUCCESS ||
            behavior != kLoadAtStartup)
            continue;
        com::ComPtr<COMAddInObject> entry(new COMAddInObject);
        entry->progId = platform::toUtf16(progId);
        std::string description;
        if (key.QueryStringValue("Description", description) == registry::ERROR_SUCCESS)
            entry->description = platform::toUtf16(description);
        // The entry is added before any creation attempt, so COMAddIns also lists add-ins that
        // later fail, with loadError set and connected false.
        collection_->addIns.push_back(entry);

        com::HRESULT hr = com::CLSIDFromProgID(entry->progId, &entry->clsid);
        if (com::Failed(hr)) {
            entry->loadError = Reason(hr, "Finding the add-in's class");
            continue;
        }
        com::ComPtr<IDTExtensibility2> addIn;
        hr = com::CoCreateInstance(entry->clsid, com::CLSCTX_INPROC_SERVER, &addIn);
        if (com::Failed(hr) || !addIn) {
            entry->loadError = Reason(hr, "Creating the add-in");
            continue;
        }
        std::vector<com::Variant> custom;
        hr = addIn->OnConnection(host, ext_cm_Startup, entry.get(), custom);
        if (com::Failed(hr)) {
            entry->loadError = Reason(hr, "OnConnection");
            continue;
        }
        // Only a successful OnConnection stores the interface and marks the entry connected. On
        // any failure, the local ComPtr drops the add-in at the end of the iteration.
        entry->addIn = std::move(addIn);
        entry->connected = true;
    }
    // OnStartupComplete is sent only after every add-in has had its OnConnection. A failure here
    // records loadError but leaves the add-in connected.
    for (const auto& entry : collection_->addIns) {
        if (!entry->connected) continue;
        std::vector<com::Variant> custom;
        const com::HRESULT hr = entry->addIn->OnStartupComplete(custom);
        if (com::Failed(hr)) entry->loadError = Reason(hr, "OnStartupComplete");
    }
}

// Also called from the destructor. The started_ flag stops a second disconnect, and the return
// codes of both callbacks are ignored.
void AddInSession::Shutdown() {
    if (!started_) return;
    started_ = false;
    for (const auto& entry : collection_->addIns) {
        if (!entry->connected) continue;
        std::vector<com::Variant> custom;
        entry->addIn->OnBeginShutdown(custom);
    }
    // Disconnection starts only after every connected add-in has received OnBeginShutdown.
    // Clearing object and addIn then drops the host's references to the published object and to
    // the add-in itself.
    for (const auto& entry : collection_->addIns) {
        if (!entry->connected) continue;
        std::vector<com::Variant> custom;
        entry->addIn->OnDisconnection(ext_dm_HostShutdown, custom);
        entry->connected = false;
        entry->object = com::Variant();
        entry->addIn.reset();
    }
}

} // namespace corvane::office
