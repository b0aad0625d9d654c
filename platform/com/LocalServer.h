#pragma once
// The server side of calls from other processes: a process that serves classes registers their
// class objects here, claims their bus names and runs the loop. Each client's CoCreateInstance
// makes a new object in this process; the object lives while the client's proxy holds it and is
// released when the proxy goes, or when the client leaves the bus.
//
// Calls are handled one at a time on the thread that runs Run(), like a single-threaded
// apartment: class code needs no locks against other calls.

#include "platform/com/Activation.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::com {

class LocalServer {
public:
    // `appId` names the server process on the bus. Connects to the session bus (or, with
    // CORVANE_COM_BUS=system in the environment, the system bus); throws ComError
    // (RPC_S_SERVER_UNAVAILABLE) when there is no bus.
    explicit LocalServer(const IID& appId);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Before Start: the classes this process serves (as CoRegisterClassObject, multiple use).
    void RegisterClassObject(const CLSID& clsid, ClassFactory factory);
    // Claims the bus names of the application and of every registered class, and starts taking
    // calls. Throws ComError (CO_E_SERVER_EXEC_FAILURE) when a name belongs to another process
    // and still does after `waitForNames` (a server that has just ended keeps its names until
    // the bus has seen it go).
    void Start(std::chrono::milliseconds waitForNames = {});
    // Whether the last Start had to wait for a name that another connection held.
    bool WaitedForNames() const;
    // Runs the loop on this thread until Stop(), or — with `idleTime` — until no client has held
    // an object for that long (counted from the last release, or from the start when no object
    // was ever made). Throws ComError(RPC_E_DISCONNECTED) when the bus goes away.
    void Run(std::optional<std::chrono::milliseconds> idleTime = {});
    // Ends Run from any thread; safe in a signal handler.
    void Stop();
    // Gives up the bus names, so a new call starts a new server; objects still held are released.
    void Revoke();

    // Objects currently held by clients.
    size_t ObjectCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace corvane::com
