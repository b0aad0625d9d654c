#pragma once
// An installation of corvane-serv in a temporary folder for the process tests: the executable
// copied beside a data.dat, the installed data under a private application-data folder, and
// private registry, unit, activation, runtime and spool folders. Each started process gets these
// in its environment and nothing of the caller's real ones.

#include "platform/com/Activation.h"
#include "support/TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace corvane::serv::testing {

class HostInstallation {
public:
    // With `sessionBus`, started processes get this process's DBUS_SESSION_BUS_ADDRESS; without,
    // they reach no bus (so they never touch a server on the caller's real session bus).
    explicit HostInstallation(bool sessionBus = false);

    const std::filesystem::path& Root() const { return dir_.path(); }
    std::filesystem::path Executable() const { return dir_ / "bin/corvane-serv"; }
    std::filesystem::path UnitFolder() const { return dir_ / "config/systemd/user"; }
    std::filesystem::path ActivationFolder() const { return dir_ / "share/dbus-1/services"; }
    std::filesystem::path EventLogFile() const { return dir_ / "events.log"; }
    std::filesystem::path DataFolder() const { return dir_ / "common/Corvane/Data"; }
    // Sets the interface text "MainSettings\Service\Caption" (as a plain interface.xml).
    void SetServiceCaption(const std::string& caption);

    // The environment variables (NAME=value) a started process gets.
    std::vector<std::string> Environment() const;
    // Points this process at the same folders (for reading what a child wrote).
    void ApplyToThisProcess();

    // Starts the executable with `arguments` and the environment, `extraEnvironment` replacing
    // variables of the same name; its standard error goes to the file "stderr.txt".
    pid_t Start(const std::vector<std::string>& arguments,
                const std::vector<std::string>& extraEnvironment = {}) const;
    // Runs the executable and waits: its exit status, or -1 when it did not exit normally.
    int Run(const std::vector<std::string>& arguments) const;
    std::string StandardError() const;

private:
    corvane::test::TempDir dir_;
    bool sessionBus_;
};

// Waits for the process to end: its exit status, or -1 when it did not exit normally.
int WaitForExit(pid_t pid);

// An object of one of the service's classes over this process's bus, once a running server
// serves it; empty when none did within the wait guard.
com::ComPtr<com::IDispatch> ConnectToServer(const com::CLSID& clsid);

// A session bus of the test's own, that starts corvane-serv from the activation files that
// registration wrote. A process connects to one bus for its lifetime: a test that uses this one
// runs outside dbus-run-session.
class PrivateBus {
public:
    // Session: the standard session configuration (which reads activation files from
    // $XDG_DATA_HOME) and the installation's environment, as dbus-run-session gives.
    // Bare: com::PrivateBusConfiguration and an environment that holds nothing of the
    // installation (PATH and a HOME of its own), as a launcher's private bus: what a server it
    // starts finds, it finds through the activation files alone.
    enum class Kind { Session, Bare };
    explicit PrivateBus(const HostInstallation& host, Kind kind = Kind::Session);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
    std::string address_;
};

} // namespace corvane::serv::testing
