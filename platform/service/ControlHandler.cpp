/*
 * Turns the four control signals into service controls delivered on a background thread. The
 * signals are blocked, so they stay pending instead of acting. A signalfd makes them readable, and
 * the thread polls it together with an eventfd whose only use is asking the thread to stop. Object
 * and thread share State through a shared_ptr, so the loop's descriptors and handler stay valid
 * even when the handler destroys the object.
 */
#include "platform/service/ControlHandler.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace corvane::service {
namespace {

// The same set is both blocked and read from the signalfd; a signal added here also needs a case
// in controlForSignal.
constexpr std::array kControlSignals = {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2};

sigset_t controlSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kControlSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void BlockControlSignals() {
    const sigset_t set = controlSignalSet();
    // A signalfd only receives signals that are blocked; unblocked ones still take their default
    // action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

DWORD controlForSignal(int signal) {
    switch (signal) {
    case SIGTERM:
        return SERVICE_CONTROL_STOP;
    case SIGHUP:
        return SERVICE_CONTROL_INTERROGATE;
    case SIGUSR1:
        return 128;
    case SIGUSR2:
        return 129;
    default:
        return 0;
    }
}

struct ControlHandlerThread::State {
    ControlHandler handler;
    int signalFd = -1;
    int wakeFd = -1;
    std::thread thread;

    ~State() {
        if (signalFd >= 0) ::close(signalFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void Loop() {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        while (true) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // The wake descriptor is checked first, so a stop request wins even when a signal is
            // pending at the same time.
            if (fds[1].revents) return;
            signalfd_siginfo info{};
            const ssize_t n = ::read(signalFd, &info, sizeof info);
            // A short or failed read delivers nothing, and the loop waits again.
            if (n != static_cast<ssize_t>(sizeof info)) continue;
            // Signals that map to 0 reach no handler.
            if (const DWORD control = controlForSignal(static_cast<int>(info.ssi_signo)))
                handler(control);
        }
    }
};

ControlHandlerThread::ControlHandlerThread(ControlHandler handler)
    : state_(std::make_shared<State>()) {
    state_->handler = std::move(handler);
    BlockControlSignals();
    const sigset_t set = controlSignalSet();
    state_->signalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
    if (state_->signalFd < 0) throw std::system_error(errno, std::system_category(), "signalfd");
    state_->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (state_->wakeFd < 0) throw std::system_error(errno, std::system_category(), "eventfd");
    // The lambda holds its own copy of the shared_ptr, keeping State alive until Loop returns,
    // even after the destructor ran.
    state_->thread = std::thread([state = state_] { state->Loop(); });
}

ControlHandlerThread::~ControlHandlerThread() {
    const uint64_t one = 1;
    // Adding 1 to the eventfd counter makes it readable, which wakes poll and ends the loop.
    [[maybe_unused]] const ssize_t n = ::write(state_->wakeFd, &one, sizeof one);
    // The handler itself may end the object (a stop sequence that tears everything down).
    if (state_->thread.get_id() == std::this_thread::get_id())
        state_->thread.detach();
    else
        state_->thread.join();
}

} // namespace corvane::service
