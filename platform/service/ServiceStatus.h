#pragma once
// Reporting a service's state to the service manager: systemd's notification socket
// (NOTIFY_SOCKET, set by systemd for a Type=notify unit). Start pending sends a status text,
// running READY=1, stop pending STOPPING=1; each also sends STATUS= with the state's name.
// Outside systemd (no NOTIFY_SOCKET) nothing is sent.

#include "platform/service/ServiceTypes.h"

#include <string>

namespace corvane::service {

// The notification text for a state ("READY=1\nSTATUS=Running"); empty for an unknown state.
std::string notificationFor(DWORD state);

// Sends the state's notification. False when it could not be sent (or there is no socket).
bool reportServiceStatus(DWORD state);

} // namespace corvane::service
