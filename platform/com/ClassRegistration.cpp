/*
 * Writes and removes a COM server's keys under HKEY_CLASSES_ROOT through RegKey. Each Register
 * function issues every write it needs and collects each LSTATUS, so one failing write does not
 * stop later ones. It then reports the first failure in list order as an HRESULT. Removal deletes
 * whole key trees and treats keys that are already missing as success.
 */
#include "platform/com/ClassRegistration.h"

#include "platform/registry/RegKey.h"

namespace corvane::com {

namespace {

using namespace corvane::registry;

// The standard marshaller of automation-compatible interfaces.
constexpr const char* kAutomationProxyStub = "{00020424-0000-0000-C000-000000000046}";

// Maps a status into a FACILITY_WIN32 failure HRESULT by keeping its low 16 bits under 0x8007; for
// example, status 5 becomes 0x80070005.
HRESULT FromStatus(LSTATUS status) {
    return status == ERROR_SUCCESS
               ? S_OK
               : static_cast<HRESULT>((static_cast<uint32_t>(status) & 0xFFFF) | 0x80070000u);
}

// Writes a key's default value (when not empty) and further named string values.
LSTATUS WriteKey(const std::string& path, const std::string& defaultValue,
                 const std::vector<std::pair<std::string, std::string>>& values = {}) {
    RegKey key;
    LSTATUS status = key.Create(HKEY_CLASSES_ROOT, path);
    // An empty default value is skipped, so a key created only to exist or to hold named values
    // gets no default.
    if (status == ERROR_SUCCESS && !defaultValue.empty()) status = key.SetStringValue("", defaultValue);
    for (const auto& [name, text] : values) {
        // Stops at the first failure, a failed Create included, and returns that status.
        if (status != ERROR_SUCCESS) break;
        status = key.SetStringValue(name, text);
    }
    return status;
}

HRESULT FirstFailure(const std::vector<LSTATUS>& results) {
    for (const LSTATUS status : results)
        if (status != ERROR_SUCCESS) return FromStatus(status);
    return S_OK;
}

} // namespace

HRESULT RegisterClassEntry(const ClassEntry& entry, const ServerEntry& server, const IID& appId,
                           const IID& typeLib) {
    const std::string clsid = entry.clsid.toString();
    const std::string key = "CLSID\\" + clsid;
    std::vector<std::pair<std::string, std::string>> serverValues;
    if (!server.threadingModel.empty()) serverValues.push_back({"ThreadingModel", server.threadingModel});
    // A class of no AppID (the nil GUID) gets no AppID value.
    std::vector<std::pair<std::string, std::string>> classValues;
    if (appId != IID{}) classValues.push_back({"AppID", appId.toString()});
    // All writes run before any result is checked; the first failing entry in this list order
    // decides the HRESULT.
    std::vector<LSTATUS> results = {
        WriteKey(key, entry.description, classValues),
        WriteKey(key + "\\" + server.key, server.value, serverValues),
        WriteKey(key + "\\ProgID", entry.progId),
        WriteKey(key + "\\VersionIndependentProgID", entry.versionIndependentProgId),
        WriteKey(key + "\\TypeLib", typeLib.toString()),
        WriteKey(entry.progId, entry.description),
        WriteKey(entry.progId + "\\CLSID", clsid),
        WriteKey(entry.versionIndependentProgId, entry.description),
        WriteKey(entry.versionIndependentProgId + "\\CLSID", clsid),
        WriteKey(entry.versionIndependentProgId + "\\CurVer", entry.progId),
    };
    // Written with no default value, so the key's existence alone is the marker.
    if (entry.programmable) results.push_back(WriteKey(key + "\\Programmable", {}));
    return FirstFailure(results);
}

HRESULT UnregisterClassEntry(const ClassEntry& entry) {
    // Subkeys such as InprocServer32 and ProgID go with the CLSID tree.
    return RemoveClassesRootKeys(
        {"CLSID\\" + entry.clsid.toString(), entry.progId, entry.versionIndependentProgId});
}

HRESULT RegisterInterfaceEntry(const IID& iid, const std::string& name, const IID& typeLib,
                               const std::string& version) {
    const std::string key = "Interface\\" + iid.toString();
    return FirstFailure({WriteKey(key, name), WriteKey(key + "\\ProxyStubClsid32", kAutomationProxyStub),
                         WriteKey(key + "\\TypeLib", typeLib.toString(), {{"Version", version}})});
}

HRESULT RegisterTypeLibEntry(const IID& typeLib, const std::string& version,
                             const std::string& name, const std::string& file,
                             const std::string& helpDir) {
    // For example, version "1.0" gives TypeLib\{lib}\1.0, with the file under 1.0\0\win32.
    const std::string key = "TypeLib\\" + typeLib.toString() + "\\" + version;
    return FirstFailure({WriteKey(key, name), WriteKey(key + "\\0\\win32", file),
                         WriteKey(key + "\\FLAGS", "0"), WriteKey(key + "\\HELPDIR", helpDir)});
}

HRESULT RegisterAppIdEntry(const IID& appId, const std::string& name,
                           const std::string& moduleName) {
    return FirstFailure({WriteKey("AppID\\" + appId.toString(), name),
                         WriteKey("AppID\\" + moduleName, {}, {{"AppID", appId.toString()}})});
}

HRESULT RemoveClassesRootKeys(const std::vector<std::string>& paths) {
    std::vector<LSTATUS> results;
    for (const auto& path : paths) {
        const LSTATUS status = deleteKeyTree(HKEY_CLASSES_ROOT, path);
        // ERROR_FILE_NOT_FOUND counts as success, so removing an unregistered entry, or removing
        // twice, succeeds.
        results.push_back(status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status);
    }
    return FirstFailure(results);
}

} // namespace corvane::com
