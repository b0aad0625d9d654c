#pragma once
// The virtual printers as the system lists them: one registry key per printer under
// HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Print\Printers", named by the printer's
// name, whose "PrinterDriverData" sub-key holds the engine's settings: "GUID" (the printer's
// identity, naming its spool folder), "DpiX" and "DpiY" (the resolution pages are printed at)
// and "NotifyClass" (the class told of every finished job: a braced CLSID or a ProgID).
//
// Applications print to a printer by its name; the service finds its own printer by the GUID.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::vesk {

inline constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr uint32_t kDefaultDpi = 600;

struct PrinterEntry {
    std::string name;
    std::string guid;
    uint32_t dpiX = kDefaultDpi;
    uint32_t dpiY = kDefaultDpi;
    std::string notifyClass;
};

// Writes (or rewrites) the printer's entry; false when the registry cannot be written.
bool registerPrinter(const PrinterEntry& printer);
// Removes the printer's key; true when it is gone (also when there was none).
bool unregisterPrinter(std::string_view name);

// The printer of that name (letter case ignored, as printer names compare); none when there is no
// such printer or its entry names no GUID. Missing resolutions read as 600 dots per inch.
std::optional<PrinterEntry> findPrinter(std::string_view name);

} // namespace corvane::vesk
