#pragma once
// Which Office applications are installed, from the registry: an application counts when one of
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Office\<version>\<application>\InstallRoot opens for
// reading, versions 12.0, 11.0, 10.0 and 9.0 tried in turn. The Office host's installation
// writes these keys for the applications it plays. Read once per process (module load).

#include <string_view>

namespace corvane::shellext {

struct OfficePresence {
    bool excel = false;
    bool word = false;
    bool powerPoint = false;

    // Whether `application` ("Word", "Excel", "PowerPoint") was found.
    bool Has(std::string_view application) const;
};

// Reads the registry now.
OfficePresence ReadOfficePresence();

// The flags read when the module was loaded.
const OfficePresence& ProcessOfficePresence();

} // namespace corvane::shellext
