/*
 * Writes and removes the registry entries of the classes listed in kConverterClasses, together
 * with the shared AppID and type library. Registration stops at the first class whose entries fail
 * and returns that failure. Unregistration attempts every removal and returns the first failure it
 * collected.
 */
#include "CORVANE/converters/ServerRegistration.h"

#include "CORVANE/converters/ConverterClasses.h"
#include "platform/com/ClassRegistration.h"

#include <filesystem>
#include <vector>

namespace corvane::converters {

namespace {

com::ClassEntry EntryOf(const ConverterClassInfo& info) {
    const std::string name = info.name;
    // For a class named "X" this gives the description "X Class", the ProgID "CORVANE.X.1" and the
    // version-independent ProgID "CORVANE.X".
    return {info.clsid, name + " Class", "CORVANE." + name + ".1", "CORVANE." + name, true};
}

// Every call in the braced list has already run when this is entered. It only picks the first
// failing result, in list order.
com::HRESULT First(std::initializer_list<com::HRESULT> results) {
    for (const com::HRESULT hr : results)
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

} // namespace

com::HRESULT RegisterConverterServer(const std::string& modulePath) {
    const std::string folder = std::filesystem::path(modulePath).parent_path().string();
    // The AppID and the type library are both written even when the first of them fails.
    com::HRESULT hr = First({
        com::RegisterAppIdEntry(kConverterAppId, kConverterAppIdName, kConverterModuleEntry),
        com::RegisterTypeLibEntry(kConverterTypeLib, kConverterTypeLibVersion,
                                  kConverterTypeLibName, modulePath, folder),
    });
    for (const auto& info : kConverterClasses) {
        // A failure ends the loop, and the classes registered before it stay registered.
        if (com::Failed(hr)) break;
        hr = First({com::RegisterClassEntry(EntryOf(info), {"InprocServer32", modulePath, {}},
                                            kConverterAppId, kConverterTypeLib),
                    com::RegisterInterfaceEntry(info.iid, info.interfaceName, kConverterTypeLib,
                                                kConverterTypeLibVersion)});
    }
    return hr;
}

com::HRESULT UnregisterConverterServer() {
    std::vector<com::HRESULT> results;
    std::vector<std::string> keys = {"TypeLib\\" + kConverterTypeLib.toString(),
                                     "AppID\\" + kConverterAppId.toString(),
                                     std::string("AppID\\") + kConverterModuleEntry};
    for (const auto& info : kConverterClasses) {
        results.push_back(com::UnregisterClassEntry(EntryOf(info)));
        keys.push_back("Interface\\" + info.iid.toString());
    }
    // Class removals were pushed first, so their failures are reported ahead of one from the root
    // keys.
    results.push_back(com::RemoveClassesRootKeys(keys));
    for (const com::HRESULT hr : results)
        if (com::Failed(hr)) return hr;
    return com::S_OK;
}

} // namespace corvane::converters
