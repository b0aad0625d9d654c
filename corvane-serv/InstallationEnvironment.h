#pragma once
// What a process of this installation needs in its environment to find its data folder, its
// registry, the print engine's spool folder and its event-log file. Registration takes it from
// its own environment and writes it into the unit and the activation files, so that every start
// of the service (by the user's service manager, by a session bus of any kind, by the private bus
// a launcher starts) serves the same installation, whatever the starter's environment holds.

#include "platform/service/SystemdUnit.h"

namespace corvane::serv {

// Each folder as this process resolves it (its variable, else the XDG default), made absolute;
// the event-log file only when one is named. A folder that cannot be determined is left out.
service::EnvironmentList InstallationEnvironment();

} // namespace corvane::serv
