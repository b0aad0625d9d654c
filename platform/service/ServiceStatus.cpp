/*
 * Maps each service state to the text systemd's sd_notify expects and sends it. A state without a
 * text sends nothing.
 */
#include "platform/service/ServiceStatus.h"

#include <systemd/sd-daemon.h>

namespace corvane::service {

std::string notificationFor(DWORD state) {
    switch (state) {
    case SERVICE_START_PENDING:
        return "STATUS=Starting";
    case SERVICE_RUNNING:
        return "READY=1\nSTATUS=Running";
    case SERVICE_STOP_PENDING:
        return "STOPPING=1\nSTATUS=Stopping";
    case SERVICE_STOPPED:
        return "STATUS=Stopped";
    default:
        return {};
    }
}

bool reportServiceStatus(DWORD state) {
    const auto text = notificationFor(state);
    // sd_notify returns a positive number when sent, 0 when there is no notification socket and a
    // negative one on error, so only a positive result counts.
    return !text.empty() && sd_notify(0, text.c_str()) > 0;
}

} // namespace corvane::service
