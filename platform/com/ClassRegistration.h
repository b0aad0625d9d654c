#pragma once
// A COM server's entries under HKEY_CLASSES_ROOT of the registry stand-in: classes with their
// ProgIDs, interfaces, the type library and the AppID. Servers call these from their
// registration entry (DllRegisterServer, a RegServer switch); CoCreateInstance and
// CLSIDFromProgID read what they wrote.

#include "platform/com/Interfaces.h"

#include <string>
#include <vector>

namespace corvane::com {

struct ClassEntry {
    CLSID clsid;
    std::string description;              // "WordConverter Class"
    std::string progId;                   // "CORVANE.WordConverter.1"
    std::string versionIndependentProgId; // "CORVANE.WordConverter"
    bool programmable = false;
};

// Where the class's server is: InprocServer32 (a module's path) or LocalServer32 (a quoted
// command); a threading model is written only when given.
struct ServerEntry {
    std::string key;   // "InprocServer32" or "LocalServer32"
    std::string value;
    std::string threadingModel;
};

// CLSID\{clsid} (description, AppID value, the server key, ProgID, VersionIndependentProgID,
// TypeLib, Programmable; no AppID value when `appId` is the nil GUID) and both ProgID keys (with CLSID, and CurVer under the
// version-independent one).
HRESULT RegisterClassEntry(const ClassEntry& entry, const ServerEntry& server, const IID& appId,
                           const IID& typeLib);
// Removes the CLSID key and both ProgID keys; missing keys are no error.
HRESULT UnregisterClassEntry(const ClassEntry& entry);

// Interface\{iid} with its name, the automation proxy/stub and its type library.
HRESULT RegisterInterfaceEntry(const IID& iid, const std::string& name, const IID& typeLib,
                               const std::string& version);
// TypeLib\{lib}\<version> with its name, the file holding it (0\win32), FLAGS and HELPDIR.
HRESULT RegisterTypeLibEntry(const IID& typeLib, const std::string& version,
                             const std::string& name, const std::string& file,
                             const std::string& helpDir);

// AppID\{appId} named `name`, and AppID\<moduleName> pointing to it.
HRESULT RegisterAppIdEntry(const IID& appId, const std::string& name,
                           const std::string& moduleName);

// Deletes key trees below HKEY_CLASSES_ROOT; missing keys are no error. The first failure.
HRESULT RemoveClassesRootKeys(const std::vector<std::string>& paths);

} // namespace corvane::com
