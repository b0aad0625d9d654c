/*
 * Registers and removes the add-in. Registration replaces the class key, writes the class entry
 * and its type library, then creates an add-in key for each of the three hosts under
 * HKEY_CURRENT_USER. Unregistration deletes the class and type library entries and those keys. It
 * then starts each installed host from version 9 to 12, strips the add-in's command bars and quits
 * it. StartHost and Quietly serve only that last pass, which runs whatever the earlier steps
 * returned.
 */
#include "corvaneaddin/AddinRegistration.h"

#include "corvaneaddin/CommandBarSetup.h"
#include "corvaneaddin/Connect.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ClassRegistration.h"
#include "platform/debug/DebugOutput.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

#include <filesystem>

namespace corvane::addin {

namespace {

using namespace corvane::registry;

const com::ClassEntry kConnectEntry{kClsidConnect, "Connect Class", "corvaneaddin.Connect.1",
                                    "corvaneaddin.Connect", true};

constexpr const char* kHosts[] = {"Word", "Excel", "PowerPoint"};

// The class of a ProgID, or of a braced CLSID text.
std::optional<com::CLSID> ClassOf(const std::u16string& progId) {
    // Text beginning with a brace is parsed as a CLSID. Anything else goes through the ProgID
    // lookup, and a failed lookup gives no class.
    if (!progId.empty() && progId[0] == u'{') return com::CLSID::parse(platform::toUtf8(progId));
    com::CLSID clsid;
    if (com::Failed(com::CLSIDFromProgID(progId, &clsid))) return std::nullopt;
    return clsid;
}

// A running host of `progId` as IDispatch; empty when that version is not installed.
com::ComPtr<com::IDispatch> StartHost(const std::u16string& progId) {
    const auto clsid = ClassOf(progId);
    if (!clsid) return {};
    com::ComPtr<com::IUnknown> unknown;
    com::HRESULT hr = com::CoCreateInstance(*clsid, com::CLSCTX_ALL, &unknown);
    // When the first creation returns E_INVALIDARG, it is tried once more with the context mask
    // 0x7.
    if (hr == com::E_INVALIDARG) hr = com::CoCreateInstance(*clsid, 0x7, &unknown);
    // A creation failure, a null object or a failing OleRun each give an empty pointer, so the
    // caller simply skips that version.
    if (com::Failed(hr) || !unknown || com::Failed(com::OleRun(unknown.get()))) return {};
    return com::QueryInterface<com::IDispatch>(unknown.get());
}

// Only std::exception and its subclasses are swallowed; anything else thrown propagates.
void Quietly(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception&) {
    }
}

// Removes the command bars from every installed version of each host (9 to 12).
void RemoveFromInstalledHosts() {
    for (int version = 9; version <= 12; ++version) {
        // The version number becomes the ProgID suffix: for example, 11 gives "11" after
        // "<host>.Application.".
        const std::u16string n = platform::toUtf16(std::to_string(version));
        {
            // This initialize and uninitialize pair brackets the first host's block and runs
            // whether or not that host starts.
            com::CoInitializeEx(nullptr, 0);
            const std::u16string progId = u"Word.Application." + n;
            if (auto word = StartHost(progId)) {
                platform::outputDebugString(std::u16string_view(progId));
                RemoveWordCommandBars(word.get(), kToolbarName, u"Menu Bar");
                // Save changes: the host keeps the command bars in its customisation store.
                Quietly([&] {
                    com::CallMethod(word.get(), u"Quit",
                                    {com::Variant(int32_t{-1}), com::Variant(int32_t{1}),
                                     com::Variant::Bool(true)});
                });
            }
            com::CoUninitialize();
        }
        // The other two hosts get the same removal against their own main bar name. They are quit
        // without arguments, and an exception thrown from Quit is ignored.
        if (auto excel = StartHost(u"Excel.Application." + n)) {
            RemoveCommandBars(excel.get(), kToolbarName, u"Worksheet Menu Bar");
            Quietly([&] { com::CallMethod(excel.get(), u"Quit"); });
        }
        if (auto powerPoint = StartHost(u"PowerPoint.Application." + n)) {
            RemoveCommandBars(powerPoint.get(), kToolbarName, u"Menu Bar");
            Quietly([&] { com::CallMethod(powerPoint.get(), u"Quit"); });
        }
    }
}

} // namespace

// The host name goes between the fixed prefix and the add-in's own subkey, giving one key per host
// under that host's Addins key.
std::string AddinKeyOf(const char* application) {
    return std::string("Software\\Microsoft\\Office\\") + application + "\\Addins\\corvaneaddin.Connect";
}

com::HRESULT RegisterAddin(const std::string& modulePath) {
    // Whatever stood under the class key is replaced.
    com::RemoveClassesRootKeys({"CLSID\\" + kClsidConnect.toString()});
    com::HRESULT hr = com::RegisterClassEntry(kConnectEntry, {"InprocServer32", modulePath, "Apartment"},
                                              com::IID{}, kAddinTypeLib);
    // The type library is written only when the class entry succeeded. Either failure ends up in
    // hr, which is returned after the host keys are written.
    if (com::Succeeded(hr))
        hr = com::RegisterTypeLibEntry(kAddinTypeLib, "1.0", "corvaneaddin 1.0 Type Library",
                                       modulePath,
                                       std::filesystem::path(modulePath).parent_path().string());
    for (const char* host : kHosts) {
        RegKey key;
        // A key that cannot be created ends registration with E_ACCESSDENIED, leaving the keys of
        // earlier hosts and the class entry in place. The value writes below are not checked.
        if (key.Create(HKEY_CURRENT_USER, AddinKeyOf(host)) != ERROR_SUCCESS) return com::E_ACCESSDENIED;
        key.SetDWORDValue("LoadBehavior", 3);
        key.SetDWORDValue("CommandLineSafe", 0);
        key.SetStringValue("FriendlyName", kFriendlyName);
        key.SetStringValue("Description", kFriendlyName);
    }
    return hr;
}

com::HRESULT UnregisterAddin() {
    com::HRESULT hr = com::UnregisterClassEntry(kConnectEntry);
    const com::HRESULT typeLib = com::RemoveClassesRootKeys({"TypeLib\\" + kAddinTypeLib.toString()});
    // A class removal failure takes precedence; otherwise the type library result is kept.
    if (com::Succeeded(hr)) hr = typeLib;
    for (const char* host : kHosts) {
        RegKey addins;
        const std::string key = AddinKeyOf(host);
        // Split at the last backslash: the parent Addins key is opened and the add-in's subkey is
        // deleted with everything below it. A parent that cannot be opened is skipped.
        const auto cut = key.rfind('\\');
        if (addins.Open(HKEY_CURRENT_USER, key.substr(0, cut), KEY_ALL_ACCESS) == ERROR_SUCCESS)
            addins.RecurseDeleteKey(key.substr(cut + 1));
    }
    // Runs even when a removal failed, and does not change hr.
    RemoveFromInstalledHosts();
    return hr;
}

} // namespace corvane::addin
