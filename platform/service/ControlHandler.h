#pragma once
// The control handler: signals sent to the process become service controls, delivered to a
// callback on a thread of its own (as the service control manager calls a service's handler on
// its own thread). SIGTERM, which systemd sends to stop a service, is SERVICE_CONTROL_STOP;
// SIGHUP is SERVICE_CONTROL_INTERROGATE; SIGUSR1 and SIGUSR2 are the user controls 128 and 129.
//
// The signals must be blocked in every thread, or the kernel may hand one to a thread that takes
// its default action (ending the process). Call BlockControlSignals() first thing in main, before
// any thread starts: threads inherit the mask.

#include "platform/service/ServiceTypes.h"

#include <functional>
#include <memory>

namespace corvane::service {

// Blocks the control signals in the calling thread (and so in every thread it starts later).
void BlockControlSignals();

// The control each signal stands for; 0 for other signals.
DWORD controlForSignal(int signal);

using ControlHandler = std::function<void(DWORD control)>;

class ControlHandlerThread {
public:
    // Starts the thread. Throws std::system_error when the signals cannot be received (the
    // handler cannot be installed).
    explicit ControlHandlerThread(ControlHandler handler);
    // Ends the thread (after a control it is handling) and waits for it.
    ~ControlHandlerThread();
    ControlHandlerThread(const ControlHandlerThread&) = delete;
    ControlHandlerThread& operator=(const ControlHandlerThread&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_; // shared with the thread, which may outlive the object
};

} // namespace corvane::service
