#pragma once
// The service control manager's operations that a service's registration needs, over systemd's
// user manager: whether a service is installed, creating it (writing its unit file), stopping it
// and deleting it.
//
// systemctl is run with an argument vector (never through a shell) and only when it can be found
// and the user's manager runs ($XDG_RUNTIME_DIR/systemd/private exists); otherwise no service can
// be active and stopping one is a no-op. CORVANE_SYSTEMCTL names another program to run in its
// place (tests).

#include "platform/service/ServiceTypes.h"
#include "platform/service/SystemdUnit.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::service {

inline constexpr const char* kSystemctlVariable = "CORVANE_SYSTEMCTL";

struct ServiceConfig {
    std::string name;        // the service (unit) name
    std::string displayName; // the unit's description
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // What the service finds in its environment, however it is started.
    EnvironmentList environment = {};
    RestartPolicy restart = {}; // after a failure
};

class ServiceManager {
public:
    // The unit folder used is userUnitFolder() unless `unitFolder` names another.
    explicit ServiceManager(std::filesystem::path unitFolder = userUnitFolder());

    // False when no unit folder could be determined (the manager "cannot be opened").
    bool IsOpen() const { return !unitFolder_.empty(); }
    const std::filesystem::path& UnitFolder() const { return unitFolder_; }
    std::filesystem::path UnitFile(std::string_view serviceName) const;

    bool Exists(std::string_view serviceName) const;
    // Writes the unit file; ERROR_SERVICE_EXISTS when one is there, ERROR_INVALID_NAME for a name
    // that gives no unit name, ERROR_INVALID_PARAMETER for texts a unit cannot hold,
    // ERROR_ACCESS_DENIED when the file cannot be written.
    DWORD Create(const ServiceConfig& config);
    // Stops the service and waits for it: ERROR_SUCCESS when it stopped, ERROR_SERVICE_NOT_ACTIVE
    // when it was not running (or no user manager runs), ERROR_SERVICE_DOES_NOT_EXIST when not
    // installed, ERROR_SERVICE_REQUEST_TIMEOUT when systemctl failed.
    DWORD Stop(std::string_view serviceName);
    // Removes the unit file; ERROR_SERVICE_DOES_NOT_EXIST when there is none.
    DWORD Delete(std::string_view serviceName);

    // Whether systemctl is found and the user's manager runs.
    static bool UserManagerRuns();

private:
    // Tells the manager that unit files changed (when it runs).
    void Reload() const;

    std::filesystem::path unitFolder_;
};

// Runs `program` with `arguments` (argv[1]...) and waits; the exit status, or -1 when it could
// not be started or did not exit normally.
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The program named `name` in $PATH (or `name` itself when it holds a "/"); empty when none.
std::filesystem::path findProgram(std::string_view name);

} // namespace corvane::service
