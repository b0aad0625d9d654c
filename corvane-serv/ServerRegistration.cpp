/*
 * Writes, removes and reads the server's registry entries under HKEY_CLASSES_ROOT, all named by
 * the constants of ServerRegistration.h. Writes go through writeKey and removals through
 * removeKey. Their statuses are gathered so that every entry is attempted, and the first failure
 * in the order attempted becomes the HRESULT. RegisterAppId writes the value LocalService on the
 * AppID key, and ReadRunAsService checks for it. Only its presence, not its text, makes a later
 * start run as the service.
 */
#include "corvane-serv/ServerRegistration.h"

#include "platform/registry/RegKey.h"

#include <string>
#include <vector>

namespace corvane::serv {
namespace {

using namespace corvane::registry;

// The standard marshaller of automation-compatible interfaces.
constexpr const char* kAutomationProxyStub = "{00020424-0000-0000-C000-000000000046}";

std::string appIdKey() {
    return "AppID\\" + kAppId.toString();
}

// Writes a key's default value and further named string values, creating the key.
LSTATUS writeKey(const std::string& path, const std::string& defaultValue,
                 const std::vector<std::pair<const char*, std::string>>& values = {}) {
    RegKey key;
    LSTATUS status = key.Create(HKEY_CLASSES_ROOT, path);
    // The default value is written only when it is non-empty, so an empty one just creates the
    // key, as for Programmable. Named values stop at the first failure, and that status is
    // returned.
    if (status == ERROR_SUCCESS && !defaultValue.empty())
        status = key.SetStringValue("", defaultValue);
    for (const auto& [name, text] : values) {
        if (status != ERROR_SUCCESS) break;
        status = key.SetStringValue(name, text);
    }
    return status;
}

// Deletes a key tree; a key that is not there is no error.
LSTATUS removeKey(const std::string& path) {
    const LSTATUS status = deleteKeyTree(HKEY_CLASSES_ROOT, path);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Checks in list order: with {ERROR_SUCCESS, 5, 2} it returns the HRESULT of 5, which is
// 0x80070005. A braced list evaluates its elements left to right before the call, so every step in
// it runs even after an earlier one has failed.
com::HRESULT firstFailure(std::initializer_list<LSTATUS> results) {
    for (const LSTATUS status : results)
        if (status != ERROR_SUCCESS) return HResultFromWin32(static_cast<uint32_t>(status));
    return com::S_OK;
}

} // namespace

com::HRESULT RegisterAppId(const std::string& serviceName) {
    const auto appId = kAppId.toString();
    RegKey key;
    LSTATUS status = writeKey(appIdKey(), kAppIdName);
    if (status == ERROR_SUCCESS)
        status = writeKey(std::string("AppID\\") + kAppIdExecutableEntry, {}, {{"AppID", appId}});
    if (status == ERROR_SUCCESS) status = key.Create(HKEY_CLASSES_ROOT, appIdKey());
    if (status == ERROR_SUCCESS) {
        // A missing LocalService value is no error. Any other failure of the delete ends the
        // sequence before the new value is written.
        const LSTATUS deleted = key.DeleteValue(kLocalServiceValue);
        if (deleted != ERROR_FILE_NOT_FOUND) status = deleted;
    }
    if (status == ERROR_SUCCESS) status = key.SetStringValue(kLocalServiceValue, serviceName);
    return firstFailure({status});
}

com::HRESULT UnregisterAppId() {
    RegKey key;
    LSTATUS status = key.Open(HKEY_CLASSES_ROOT, appIdKey(), KEY_ALL_ACCESS);
    if (status == ERROR_SUCCESS) {
        status = key.DeleteValue(kLocalServiceValue);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    } else if (status == ERROR_FILE_NOT_FOUND) {
        status = ERROR_SUCCESS;
    }
    // The handle is closed before the key tree it refers to is deleted. An AppID key or value that
    // is not there counts as success.
    key.Close();
    return firstFailure(
        {status, removeKey(appIdKey()), removeKey(std::string("AppID\\") + kAppIdExecutableEntry)});
}

com::HRESULT RegisterClasses(const std::filesystem::path& executable) {
    const auto appId = kAppId.toString();
    const auto libId = kTypeLibId.toString();
    const auto program = executable.string();
    // Quoted so that a path with spaces stays one command: /opt/my app/corvane-serv becomes
    // "/opt/my app/corvane-serv". The type library's win32 entry below uses the bare path.
    const auto quoted = "\"" + program + "\"";
    std::vector<LSTATUS> results;
    for (const auto& c : kServedClasses) {
        const auto clsid = c.clsid.toString();
        const auto key = "CLSID\\" + clsid;
        results.push_back(writeKey(key, c.description, {{"AppID", appId}}));
        results.push_back(writeKey(key + "\\LocalServer32", quoted));
        results.push_back(writeKey(key + "\\ProgID", c.progId));
        results.push_back(writeKey(key + "\\VersionIndependentProgID", c.versionIndependentProgId));
        results.push_back(writeKey(key + "\\TypeLib", libId));
        // Only classes marked programmable get this empty key; VeskNotify is not one of them.
        if (c.programmable) results.push_back(writeKey(key + "\\Programmable", {}));

        results.push_back(writeKey(c.progId, c.description));
        results.push_back(writeKey(std::string(c.progId) + "\\CLSID", clsid));
        results.push_back(writeKey(c.versionIndependentProgId, c.description));
        results.push_back(writeKey(std::string(c.versionIndependentProgId) + "\\CLSID", clsid));
        results.push_back(writeKey(std::string(c.versionIndependentProgId) + "\\CurVer", c.progId));

        const auto iface = "Interface\\" + c.iid.toString();
        results.push_back(writeKey(iface, c.interfaceName));
        results.push_back(writeKey(iface + "\\ProxyStubClsid32", kAutomationProxyStub));
        results.push_back(writeKey(iface + "\\TypeLib", libId, {{"Version", kTypeLibVersion}}));
    }
    // There is one type library entry for all classes. Its win32 file is the executable, and its
    // HELPDIR is the executable's folder, e.g. /opt/app for /opt/app/corvane-serv.
    const auto lib = "TypeLib\\" + libId + "\\" + kTypeLibVersion;
    results.push_back(writeKey(lib, kTypeLibName));
    results.push_back(writeKey(lib + "\\0\\win32", program));
    results.push_back(writeKey(lib + "\\FLAGS", "0"));
    results.push_back(writeKey(lib + "\\HELPDIR", executable.parent_path().string()));
    // Every write above was attempted. Only the first failure is reported, and nothing already
    // written is undone.
    for (const LSTATUS status : results)
        if (status != ERROR_SUCCESS) return HResultFromWin32(static_cast<uint32_t>(status));
    return com::S_OK;
}

com::HRESULT UnregisterClasses() {
    std::vector<LSTATUS> results;
    for (const auto& c : kServedClasses) {
        results.push_back(removeKey("CLSID\\" + c.clsid.toString()));
        results.push_back(removeKey(c.progId));
        results.push_back(removeKey(c.versionIndependentProgId));
        results.push_back(removeKey("Interface\\" + c.iid.toString()));
    }
    // Removes the library's whole tree, every version under it and not only 1.0. The ProgID trees
    // above take their CLSID and CurVer subkeys with them.
    results.push_back(removeKey("TypeLib\\" + kTypeLibId.toString()));
    for (const LSTATUS status : results)
        if (status != ERROR_SUCCESS) return HResultFromWin32(static_cast<uint32_t>(status));
    return com::S_OK;
}

com::HRESULT ReadRunAsService(bool& runAsService) {
    // Set first, so that any failure leaves the caller with false.
    runAsService = false;
    RegKey key;
    if (const LSTATUS status = key.Open(HKEY_CLASSES_ROOT, appIdKey()); status != ERROR_SUCCESS)
        return HResultFromWin32(static_cast<uint32_t>(status));
    RegValue value;
    const LSTATUS status = key.QueryValue(kLocalServiceValue, value);
    // The value's text is never read. A missing value gives S_OK with false, while a missing AppID
    // key is an error, such as 0x80070002 for ERROR_FILE_NOT_FOUND.
    if (status == ERROR_SUCCESS) runAsService = true;
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND
               ? com::S_OK
               : HResultFromWin32(static_cast<uint32_t>(status));
}

} // namespace corvane::serv
