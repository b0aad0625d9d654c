/*
 * Manages services as systemd user unit files in one folder, where a service name maps to one unit
 * file path. Create writes the unit text by atomic replacement, Delete removes the file, and both
 * then ask a running manager to reload. Stop asks systemctl whether the unit is active and only
 * then stops it. systemctl is looked up again on each use, through PATH or the override variable,
 * and run by runProgram, which spawns it with an argument vector and waits.
 */
#include "platform/service/ServiceManager.h"

#include "platform/paths/ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, passed to posix_spawn so systemctl runs with the same variables.
extern char** environ;

namespace corvane::service {
namespace {

// A non-empty override still goes through findProgram, so a bare name is searched in PATH. An
// override that is not found gives an empty path and is not replaced by systemctl.
std::filesystem::path systemctl() {
    if (const char* other = std::getenv(kSystemctlVariable); other && *other)
        return findProgram(other);
    return findProgram("systemctl");
}

} // namespace

std::filesystem::path findProgram(std::string_view name) {
    if (name.empty()) return {};
    // A name holding a slash is checked as given and never searched for.
    if (name.find('/') != std::string_view::npos)
        return ::access(std::string(name).c_str(), X_OK) == 0 ? std::filesystem::path(name)
                                                              : std::filesystem::path();
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to a fixed list. Empty entries are skipped rather than meaning the
    // current folder. With PATH "/a::/b", only /a/name and /b/name are tried.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = dirs.find(':');
        const auto dir = dirs.substr(0, colon);
        if (!dir.empty()) {
            auto candidate = std::filesystem::path(dir) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // argv[0] is the program's own path.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno; any failure becomes -1.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServiceManager::ServiceManager(std::filesystem::path unitFolder)
    : unitFolder_(std::move(unitFolder)) {}

std::filesystem::path ServiceManager::UnitFile(std::string_view serviceName) const {
    const auto unit = unitNameFor(serviceName);
    // An empty unit name or folder gives an empty path, which Create and Delete report as an
    // invalid name.
    if (unit.empty() || unitFolder_.empty()) return {};
    return unitFolder_ / unit;
}

bool ServiceManager::Exists(std::string_view serviceName) const {
    const auto file = UnitFile(serviceName);
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

DWORD ServiceManager::Create(const ServiceConfig& config) {
    const auto file = UnitFile(config.name);
    if (file.empty()) return ERROR_INVALID_NAME;
    if (Exists(config.name)) return ERROR_SERVICE_EXISTS;
    std::string text;
    try {
        // unitFileText throws invalid_argument for texts a unit file cannot hold.
        text = unitFileText({config.displayName, config.executable, config.arguments,
                             config.environment, config.restart});
    } catch (const std::invalid_argument&) {
        return ERROR_INVALID_PARAMETER;
    }
    std::error_code ec;
    std::filesystem::create_directories(unitFolder_, ec);
    std::string error;
    // A folder that cannot be created and a file that cannot be written both report access denied.
    if (ec || !platform::ReplaceFileAtomically(file.string(), text, error)) return ERROR_ACCESS_DENIED;
    // The unit file stays written even when no manager runs to reload it.
    Reload();
    return ERROR_SUCCESS;
}

DWORD ServiceManager::Stop(std::string_view serviceName) {
    if (!Exists(serviceName)) return ERROR_SERVICE_DOES_NOT_EXIST;
    // Without a user manager no unit can be active, so systemctl is not run at all.
    if (!UserManagerRuns()) return ERROR_SERVICE_NOT_ACTIVE;
    const auto program = systemctl();
    const auto unit = unitNameFor(serviceName);
    // "is-active" answers 0 only for an active (or reloading) unit.
    if (runProgram(program, {"--user", "--quiet", "is-active", unit}) != 0)
        return ERROR_SERVICE_NOT_ACTIVE;
    // Any non-zero exit from "stop" is reported as a timeout.
    return runProgram(program, {"--user", "stop", unit}) == 0 ? ERROR_SUCCESS
                                                              : ERROR_SERVICE_REQUEST_TIMEOUT;
}

DWORD ServiceManager::Delete(std::string_view serviceName) {
    const auto file = UnitFile(serviceName);
    if (file.empty()) return ERROR_INVALID_NAME;
    std::error_code ec;
    // remove returns false without an error code when the file is missing, and false with one when
    // removal failed.
    if (!std::filesystem::remove(file, ec))
        return ec ? ERROR_ACCESS_DENIED : ERROR_SERVICE_DOES_NOT_EXIST;
    Reload();
    return ERROR_SUCCESS;
}

bool ServiceManager::UserManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || systemctl().empty()) return false;
    std::error_code ec;
    // Both tests are needed: a runtime folder and systemctl, and the manager's private socket
    // under that folder.
    return std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", ec);
}

void ServiceManager::Reload() const {
    // The exit status of daemon-reload is not checked.
    if (UserManagerRuns()) runProgram(systemctl(), {"--user", "daemon-reload"});
}

} // namespace corvane::service
