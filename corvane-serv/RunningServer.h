#pragma once
// A server of this AppID that runs outside the service manager: a call starts the executable
// directly through its activation file, so stopping the installed unit does not reach it. It is
// found as the owner of the application's bus name and sent the stop control (SIGTERM).

#include "platform/com/Interfaces.h"

#include <chrono>

namespace corvane::serv {

enum class RunningServerStop { NotRunning, Stopped, StillRunning };

// Stops the process that owns the bus name of `appId` and waits at most `limit` for it to give
// the name up. NotRunning also when there is no bus.
RunningServerStop StopRunningServer(const com::IID& appId, std::chrono::milliseconds limit);

} // namespace corvane::serv
