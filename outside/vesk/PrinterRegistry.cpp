/*
 * Keeps each virtual printer's settings in the registry under the printers key, in the printer's
 * PrinterDriverData sub-key. registerPrinter creates and fills that sub-key, findPrinter reads it
 * back with checks, and unregisterPrinter deletes the printer's whole key. All three refuse empty
 * names and names holding a backslash, which would reach a different key path.
 */
#include "outside/vesk/PrinterRegistry.h"

#include "platform/registry/RegKey.h"

namespace corvane::vesk {

namespace reg = corvane::registry;

namespace {

// For a printer named "P" this gives kPrintersKey followed by "\P\PrinterDriverData".
std::string driverDataKey(std::string_view name)
{
    return std::string(kPrintersKey) + "\\" + std::string(name) + "\\PrinterDriverData";
}

} // namespace

bool registerPrinter(const PrinterEntry& printer)
{
    if (printer.name.empty() || printer.name.find('\\') != std::string::npos)
        return false;
    reg::RegKey key;
    if (key.Create(reg::HKEY_LOCAL_MACHINE, driverDataKey(printer.name)) != reg::ERROR_SUCCESS)
        return false;
    // Values are written in order and stop at the first failure, leaving those written before it
    // in place.
    return key.SetStringValue("GUID", printer.guid) == reg::ERROR_SUCCESS &&
           key.SetDWORDValue("DpiX", printer.dpiX) == reg::ERROR_SUCCESS &&
           key.SetDWORDValue("DpiY", printer.dpiY) == reg::ERROR_SUCCESS &&
           key.SetStringValue("NotifyClass", printer.notifyClass) == reg::ERROR_SUCCESS;
}

bool unregisterPrinter(std::string_view name)
{
    if (name.empty() || name.find('\\') != std::string_view::npos)
        return false;
    reg::RegKey printers;
    // When the printers key cannot be opened there is nothing to remove, which counts as success.
    if (printers.Open(reg::HKEY_LOCAL_MACHINE, kPrintersKey, reg::KEY_ALL_ACCESS) != reg::ERROR_SUCCESS)
        return true;
    // Deletes the printer's key with all its sub-keys, not just its driver data.
    const reg::LSTATUS status = printers.RecurseDeleteKey(name);
    return status == reg::ERROR_SUCCESS || status == reg::ERROR_FILE_NOT_FOUND;
}

std::optional<PrinterEntry> findPrinter(std::string_view name)
{
    if (name.empty() || name.find('\\') != std::string_view::npos)
        return std::nullopt;
    reg::RegKey key;
    if (key.Open(reg::HKEY_LOCAL_MACHINE, driverDataKey(name)) != reg::ERROR_SUCCESS)
        return std::nullopt;
    PrinterEntry entry;
    entry.name = std::string(name);
    // An entry with no GUID, or an empty one, is treated as no printer.
    if (key.QueryStringValue("GUID", entry.guid) != reg::ERROR_SUCCESS || entry.guid.empty())
        return std::nullopt;
    reg::DWORD dpi = 0;
    // A resolution that is missing or outside 72 to 4800 keeps the default of 600.
    if (key.QueryDWORDValue("DpiX", dpi) == reg::ERROR_SUCCESS && dpi >= 72 && dpi <= 4800)
        entry.dpiX = dpi;
    if (key.QueryDWORDValue("DpiY", dpi) == reg::ERROR_SUCCESS && dpi >= 72 && dpi <= 4800)
        entry.dpiY = dpi;
    // NotifyClass is optional; when absent it stays empty.
    key.QueryStringValue("NotifyClass", entry.notifyClass);
    return entry;
}

} // namespace corvane::vesk
