#pragma once
// A thread object: Run starts Execute on a new thread; the stop event asks it to end. Derived
// classes wait for the stop event together with their own signals (WaitForStopOr) and raise those
// signals with Signal, both under the one lock that guards the event.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::serv {

class Thread {
public:
    // Throws std::runtime_error "Unable to create Windows Event" when the stop event cannot be
    // made.
    Thread();
    // Waits for a thread that still runs: its objects must not go while it uses them.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts Execute on a new thread. Throws std::logic_error "Thread :: Run() :: The thread is
    // already running" or "Thread :: Run() :: Unable to run the thread".
    virtual void Run();
    // Signals the stop event; with `wait`, and unless called on the thread itself, waits at most
    // 30000 ms for the thread to end. False when the thread does not run.
    virtual bool Stop(bool wait);

    // Holds the thread at its next wait for work (WaitForStopOr) until Resume; a stop still
    // ends the wait. A thread cannot be halted safely at an arbitrary point, so suspension is
    // cooperative: work in progress finishes first.
    virtual void Suspend();
    virtual void Resume();
    bool IsSuspended() const;

    bool IsRunning() const;
    // Waits at most `timeout` for the thread to end; true when it has ended or never ran.
    bool WaitForEnd(std::chrono::milliseconds timeout);
    // Waits, without limit, until the thread has ended. Derived classes call it in their
    // destructor, before the members their Execute uses go.
    void Join();
    // Execute's result of the last run.
    int ExitCode() const;
    std::thread::id Id() const { return id_; }

protected:
    // The thread body; its result is the exit code.
    virtual int Execute() = 0;

    void SetStopEvent();
    // Waits until the stop event is set (true) or, while not suspended, `ready` holds (false);
    // `ready` runs under the lock and may change what it guards.
    bool WaitForStopOr(const std::function<bool()>& ready);
    // Waits at most `timeout` for the stop event; true when it was set.
    bool WaitForStop(std::chrono::milliseconds timeout);
    // Runs `change` under the lock and wakes the waiting thread.
    void Signal(const std::function<void()>& change);

private:
    void Procedure();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopEvent_ = false;
    bool suspended_ = false;
    bool running_ = false;
    int exitCode_ = 0;
    std::thread thread_;
    std::thread::id id_;
};

} // namespace corvane::serv
