#pragma once
// The server's registration identity and its entries in the registry (under HKEY_CLASSES_ROOT):
// the AppID with the value LocalService, the three classes with their ProgIDs, the interfaces and
// the type library.

#include "platform/com/HResult.h"
#include "platform/com/Interfaces.h"

#include <array>
#include <filesystem>
#include <string>

namespace corvane::serv {

inline constexpr com::IID kAppId = com::GuidOf("{157C2ACF-60B2-41E9-9A85-AAD78231F8B4}");
inline constexpr const char* kAppIdName = "corvaneserv";
// The executable's entry under AppID, pointing to the AppID.
inline constexpr const char* kAppIdExecutableEntry = "corvaneserv.EXE";
inline constexpr const char* kLocalServiceValue = "LocalService";

inline constexpr com::IID kTypeLibId = com::GuidOf("{48246C3C-F7E1-4228-8D04-40BCD7AEC581}");
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr const char* kTypeLibName = "corvaneserv 1.0 Type Library";

struct ServedClass {
    com::CLSID clsid;
    const char* progId; // "corvaneserv.VeskNotify.1"
    const char* versionIndependentProgId;
    const char* description; // "VeskNotify Class"
    com::IID iid;
    const char* interfaceName; // "IVeskNotify"
    bool programmable;
};

inline constexpr com::CLSID kClsidVeskNotify =
    com::GuidOf("{F53B64EA-F7E7-4F99-BA45-FF26379BC8BA}");
inline constexpr com::CLSID kClsidCorvaneDocManager =
    com::GuidOf("{C07A9305-A9A4-42F8-95F9-EC23F7254501}");
inline constexpr com::CLSID kClsidPreferencesManager =
    com::GuidOf("{8027CDE8-7513-4F4B-8CE8-0995A05E08C5}");

inline constexpr std::array<ServedClass, 3> kServedClasses = {{
    {kClsidVeskNotify, "corvaneserv.VeskNotify.1", "corvaneserv.VeskNotify", "VeskNotify Class",
     com::GuidOf("{17EB49C1-51AD-4E44-AD25-F363BBF368AB}"), "IVeskNotify", false},
    {kClsidCorvaneDocManager, "corvaneserv.CorvaneDocManager.1", "corvaneserv.CorvaneDocManager",
     "CorvaneDocManager Class", com::GuidOf("{AB885409-8236-419C-9030-FAFC30F9B5E9}"),
     "ICorvaneDocManager", true},
    {kClsidPreferencesManager, "corvaneserv.PreferencesManager.1", "corvaneserv.PreferencesManager",
     "PreferencesManager Class", com::GuidOf("{202AA320-BDCE-45F5-82C0-9AAE06946B41}"),
     "IPreferencesManager", true},
}};

// A registry result as an HRESULT (0x8007xxxx for failures).
constexpr com::HRESULT HResultFromWin32(uint32_t error) {
    return error == 0 ? com::S_OK : static_cast<com::HRESULT>((error & 0xFFFF) | 0x80070000u);
}

// Writes AppID\{AppID} (named kAppIdName) and AppID\corvaneserv.EXE; deletes and then writes the
// value LocalService = `serviceName`.
com::HRESULT RegisterAppId(const std::string& serviceName);
// Deletes the LocalService value and the AppID entries. Missing entries are no error.
com::HRESULT UnregisterAppId();

// Writes the classes (CLSID keys with description, AppID, LocalServer32 = the quoted executable
// path, ProgID, VersionIndependentProgID, TypeLib, Programmable), their ProgID keys, the
// interfaces and the type library (whose file is the executable itself).
com::HRESULT RegisterClasses(const std::filesystem::path& executable);
// Removes everything RegisterClasses wrote. Missing entries are no error.
com::HRESULT UnregisterClasses();

// Whether HKEY_CLASSES_ROOT\AppID\{AppID} holds LocalService; the registry's error when the key
// cannot be opened.
com::HRESULT ReadRunAsService(bool& runAsService);

} // namespace corvane::serv
