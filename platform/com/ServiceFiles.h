#pragma once
// D-Bus activation files: one "<bus name>.service" file per class in
// $XDG_DATA_HOME/dbus-1/services (default ~/.local/share/dbus-1/services), so that a call to a
// class whose server is not running makes the bus start it. The registration switch of a local
// server writes them; unregistration removes them.

#include "platform/com/Interfaces.h"

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::com {

// The folder the session bus reads activation files from.
std::filesystem::path ActivationFolder();

// Writes (replacing) one activation file for the application and one per class, each starting
// `program` with `arguments`. With a `systemdUnit`, a bus run by the user's service manager
// starts that unit instead, so the server runs as the managed service; other buses still use the
// program. Throws std::runtime_error naming the file that cannot be written, or
// std::invalid_argument when a path, argument or unit name holds a line break.
void WriteActivationFiles(const IID& appId, const std::vector<CLSID>& classes,
                          const std::filesystem::path& program,
                          const std::vector<std::string>& arguments = {},
                          const std::string& systemdUnit = {});
// Removes the files WriteActivationFiles wrote; missing ones are no error.
void RemoveActivationFiles(const IID& appId, const std::vector<CLSID>& classes);

// The Exec line text of an activation file: each word quoted for the bus's command-line parser.
std::string ActivationCommand(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments);

} // namespace corvane::com
