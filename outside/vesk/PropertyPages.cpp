/*
 * Records, removes and lists property page plug-ins as string values in a PropertyPagePlugins
 * sub-key of a printer's registry key. Registering needs the printer to be known to findPrinter;
 * removing and listing do not check for it.
 */
#include "outside/vesk/PropertyPages.h"

#include "outside/vesk/PrinterRegistry.h"
#include "platform/registry/RegKey.h"

namespace corvane::vesk {

namespace {

// The sub-key sits directly under the printer's key, beside PrinterDriverData.
std::string KeyOf(std::string_view printer) {
    return std::string(kPrintersKey) + "\\" + std::string(printer) + "\\" + kPropertyPagePluginsKey;
}

} // namespace

bool registerPropertyPagePlugin(std::string_view printer, std::string_view name, std::string_view library) {
    if (!findPrinter(printer)) return false;
    registry::RegKey key;
    return key.Create(registry::HKEY_LOCAL_MACHINE, KeyOf(printer)) == registry::ERROR_SUCCESS &&
           key.SetStringValue(name, library) == registry::ERROR_SUCCESS;
}

bool unregisterPropertyPagePlugin(std::string_view printer, std::string_view name) {
    registry::RegKey key;
    // No key means no plug-ins, which counts as removed.
    if (key.Open(registry::HKEY_LOCAL_MACHINE, KeyOf(printer), registry::KEY_ALL_ACCESS) != registry::ERROR_SUCCESS)
        return true;
    // Any status other than success gives false.
    return key.DeleteValue(name) == registry::ERROR_SUCCESS;
}

std::vector<std::string> propertyPagePlugins(std::string_view printer) {
    std::vector<std::string> libraries;
    registry::RegKey key;
    if (key.Open(registry::HKEY_LOCAL_MACHINE, KeyOf(printer)) != registry::ERROR_SUCCESS) return libraries;
    std::vector<std::string> names;
    key.ValueNames(names);
    // Libraries come back in the order ValueNames gives the names; values that cannot be read as
    // strings, or are empty, are skipped.
    for (const std::string& name : names) {
        std::string library;
        if (key.QueryStringValue(name, library) == registry::ERROR_SUCCESS && !library.empty())
            libraries.push_back(library);
    }
    return libraries;
}

} // namespace corvane::vesk
