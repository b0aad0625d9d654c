#pragma once
// The session bus the conversion service is reached on. When the bus named by the environment
// cannot be reached (a machine without a desktop, a shell without a session), a private bus is
// started for the launcher's run: its address goes into DBUS_SESSION_BUS_ADDRESS, so the
// converters reach the service through it, and the bus starts the service through its
// activation files like a desktop's bus does. The private bus ends with the object.

#include <memory>
#include <string>
#include <sys/types.h>

namespace corvane::launcher {

class PrivateSessionBus {
public:
    // Starts `dbus-daemon --session` on a socket in a new folder; throws std::runtime_error
    // when it cannot be started.
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    void Stop();

    std::string folder_;
    std::string address_;
    pid_t pid_ = 0;
};

// Whether the session bus of the environment answers.
bool SessionBusReachable();

// None when the environment's bus answers; otherwise a private bus, already put into the
// environment. Throws std::runtime_error when neither is possible.
std::unique_ptr<PrivateSessionBus> EnsureSessionBus();

} // namespace corvane::launcher
