#pragma once
// D-Bus activation files: one "<bus name>.service" file per class in
// $XDG_DATA_HOME/dbus-1/services (default ~/.local/share/dbus-1/services), so that a call to a
// class whose server is not running makes the bus start it. The registration switch of a local
// server writes them; unregistration removes them.

#include "platform/com/Interfaces.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvane::com {

// The folder the session bus reads activation files from.
std::filesystem::path ActivationFolder();

// Variables the started server gets in its environment: NAME and value.
using ActivationEnvironment = std::vector<std::pair<std::string, std::string>>;

// Writes (replacing) one activation file for the application and one per class, each starting
// `program` with `arguments`. With a `systemdUnit`, a bus run by the user's service manager
// starts that unit instead, so the server runs as the managed service; other buses still use the
// program. The `environment` is written into the command (through env(1)), so the server finds
// the same folders whichever bus starts it and whatever that bus's own environment holds.
// Throws std::runtime_error naming the file that cannot be written, or std::invalid_argument when
// a path, argument, value or unit name holds a line break or a name is no variable's name.
void WriteActivationFiles(const IID& appId, const std::vector<CLSID>& classes,
                          const std::filesystem::path& program,
                          const std::vector<std::string>& arguments = {},
                          const std::string& systemdUnit = {},
                          const ActivationEnvironment& environment = {});
// The configuration of a private session bus (`dbus-daemon --config-file=FILE`) that listens at
// `listenAddress` ("unix:path=/run/user/1000/corvane-bus", say) and starts servers from the
// activation files in `serviceFolder` (ActivationFolder() as this process sees it unless given):
// what a program needs that starts a bus of its own when no session bus is reachable. The
// servers it starts find their installation from the activation files, not from the bus's
// environment.
std::string PrivateBusConfiguration(const std::string& listenAddress,
                                    const std::filesystem::path& serviceFolder = {});

// Removes the files WriteActivationFiles wrote; missing ones are no error.
void RemoveActivationFiles(const IID& appId, const std::vector<CLSID>& classes);

// The Exec line text of an activation file: each word quoted for the bus's command-line parser;
// with an environment, env(1) runs the program with those variables set.
std::string ActivationCommand(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const ActivationEnvironment& environment = {});

} // namespace corvane::com
