/*
 * Each thread object keeps its flags under one mutex and notifies one condition variable on every
 * change, so the stop event, suspension, work signals and the end of the thread all wake the same
 * waits. Procedure wraps Execute, records its result and clears running_, which is what WaitForEnd
 * and Run wait on.
 */
#include "corvane-serv/Thread.h"

#include <stdexcept>
#include <system_error>

namespace corvane::serv {

// The function-try-block turns a std::system_error from building the mutex or condition variable
// into the std::runtime_error callers expect.
Thread::Thread() try : mutex_(), changed_() {
} catch (const std::system_error&) {
    throw std::runtime_error("Unable to create Windows Event");
}

Thread::~Thread() {
    Join();
}

void Thread::Join() {
    // Joining from the thread itself would throw std::system_error, so the destructor and Join
    // skip it there.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void Thread::Run() {
    std::unique_lock lock(mutex_);
    if (running_) throw std::logic_error("Thread :: Run() :: The thread is already running");
    // A thread that ended before is collected first.
    if (thread_.joinable()) {
        // The lock is dropped for the join because Procedure takes mutex_ as it ends; holding it
        // would deadlock.
        lock.unlock();
        thread_.join();
        lock.lock();
    }
    running_ = true;
    // Reset here rather than on the new thread, so that a Stop right after Run is not lost.
    stopEvent_ = false;
    try {
        thread_ = std::thread(&Thread::Procedure, this);
    } catch (const std::system_error&) {
        running_ = false;
        throw std::logic_error("Thread :: Run() :: Unable to run the thread");
    }
    id_ = thread_.get_id();
}

void Thread::Procedure() {
    // An exception out of Execute leaves the exit code at 1.
    int result = 1;
    try {
        result = Execute();
    } catch (...) {
        // Execute is meant to catch everything; an escape still ends only this thread.
    }
    std::lock_guard lock(mutex_);
    stopEvent_ = false;
    exitCode_ = result;
    running_ = false;
    // This wakes WaitForEnd and any other wait on changed_.
    changed_.notify_all();
}

bool Thread::Stop(bool wait) {
    if (!IsRunning()) return false;
    SetStopEvent();
    // On its own thread running_ stays true until Execute returns, so a wait would only time out.
    if (wait && std::this_thread::get_id() != id_) WaitForEnd(std::chrono::milliseconds(30000));
    return true;
}

void Thread::Suspend() {
    Signal([&] { suspended_ = true; });
}

void Thread::Resume() {
    Signal([&] { suspended_ = false; });
}

bool Thread::IsSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

bool Thread::IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool Thread::WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A thread that never ran has running_ false, so this returns true at once.
    return changed_.wait_for(lock, timeout, [&] { return !running_; });
}

int Thread::ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}

void Thread::SetStopEvent() {
    Signal([&] { stopEvent_ = true; });
}

bool Thread::WaitForStopOr(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    bool stop = false;
    // The stop event is tested first, so a stop ends the wait even while suspended, and ready is
    // not run once it is set.
    changed_.wait(lock, [&] { return (stop = stopEvent_) || (!suspended_ && ready()); });
    return stop;
}

bool Thread::WaitForStop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return stopEvent_; });
}

void Thread::Signal(const std::function<void()>& change) {
    std::lock_guard lock(mutex_);
    change();
    changed_.notify_all();
}

} // namespace corvane::serv
