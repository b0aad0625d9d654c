/*
 * Decides from registry keys which of the three applications count as installed. This happens
 * once, at module load, into kAtLoad, and name queries are answered against those stored flags.
 */
#include "corvane-shell/OfficePresence.h"

#include "platform/registry/RegKey.h"

namespace corvane::shellext {

namespace {

bool Installed(const char* application) {
    // Versions are tried in the listed order, and the search stops at the first InstallRoot key
    // that opens, so one installed version is enough.
    for (const char* version : {"12.0", "11.0", "10.0", "9.0"}) {
        registry::RegKey key;
        if (key.Open(registry::HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Microsoft\\Office\\") +
                                                       version + "\\" + application + "\\InstallRoot",
                     registry::KEY_READ) == registry::ERROR_SUCCESS)
            return true;
    }
    return false;
}

// Computed when the module is loaded, before any object exists.
const OfficePresence kAtLoad = ReadOfficePresence();

} // namespace

bool OfficePresence::Has(std::string_view application) const {
    // Names are compared exactly, letter case included; any other name gives false.
    if (application == "Word") return word;
    if (application == "Excel") return excel;
    if (application == "PowerPoint") return powerPoint;
    return false;
}

OfficePresence ReadOfficePresence() {
    OfficePresence p;
    p.excel = Installed("Excel");
    p.word = Installed("Word");
    p.powerPoint = Installed("PowerPoint");
    return p;
}

const OfficePresence& ProcessOfficePresence() {
    return kAtLoad;
}

} // namespace corvane::shellext
