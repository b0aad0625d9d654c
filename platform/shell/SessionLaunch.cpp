/*
 * Starts a program in the desktop session of the user at the console, detached from the caller.
 * consoleUserFrom reads the active user from the systemd seat file. When that user is the caller,
 * launchInUserSession keeps the caller's environment; when it is another user and the caller runs
 * as root, it builds a login-like environment with sessionEnvironment and switches groups, gid and
 * uid in the child. The program is looked up on that environment's PATH and started through a
 * double fork so the caller never has to reap it.
 */
#include "platform/shell/SessionLaunch.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::platform {

namespace {

constexpr const char* kSeatFile = "/run/systemd/seats/seat0";
constexpr const char* kSessionFolder = "/run/systemd/sessions/";

// Reads "KEY=VALUE" lines split at the first "="; lines without one are skipped, a later duplicate
// key wins, and a missing file yields an empty map.
std::map<std::string, std::string> readKeyValues(const std::string& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// The environment of a desktop session of `user`, built from scratch as a login would.
std::vector<std::string> sessionEnvironment(const passwd& user) {
    const std::string uid = std::to_string(user.pw_uid);
    std::vector<std::string> env = {
        std::string("HOME=") + user.pw_dir,
        std::string("USER=") + user.pw_name,
        std::string("LOGNAME=") + user.pw_name,
        std::string("SHELL=") + (user.pw_shell && *user.pw_shell ? user.pw_shell : "/bin/sh"),
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "XDG_RUNTIME_DIR=/run/user/" + uid,
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/" + uid + "/bus",
    };
    // The display comes from the seat's active session: an X session's DISPLAY is copied, and a
    // Wayland session without one gets the fixed name wayland-0.
    auto seat = readKeyValues(kSeatFile);
    auto session = readKeyValues(kSessionFolder + seat["ACTIVE"]);
    if (!session["DISPLAY"].empty())
        env.push_back("DISPLAY=" + session["DISPLAY"]);
    else if (session["TYPE"] == "wayland")
        env.push_back("WAYLAND_DISPLAY=wayland-0");
    return env;
}

std::string findProgram(const std::string& name, const std::vector<std::string>& env) {
    // A name with a slash is returned as given, without checking that it is executable.
    if (name.find('/') != std::string::npos) return name;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    // PATH comes from the child's environment, not the caller's; with several PATH entries the
    // last wins.
    for (const auto& entry : env)
        if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start);
        candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The pointers point into texts, which must outlive the result and stay unresized; the trailing
// null ends the array as execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

std::optional<uid_t> consoleUser() {
    return consoleUserFrom(kSeatFile);
}

std::optional<uid_t> consoleUserFrom(const std::string& seatFile) {
    std::error_code ec;
    // Without a seat file the caller's own uid is taken as the console user.
    if (!std::filesystem::exists(seatFile, ec)) return getuid();
    auto seat = readKeyValues(seatFile);
    auto it = seat.find("ACTIVE_UID");
    // No active uid at the seat means no console user, and nothing is launched.
    if (it == seat.end() || it->second.empty()) return std::nullopt;
    char* end = nullptr;
    unsigned long uid = std::strtoul(it->second.c_str(), &end, 10);
    // The whole text must be digits: "1000" gives 1000, while "10x" gives no user.
    if (*end || end == it->second.c_str()) return std::nullopt;
    return static_cast<uid_t>(uid);
}

bool launchInUserSession(const std::vector<std::string>& argv, const std::string& workingFolder) {
    if (argv.empty()) return false;
    const std::optional<uid_t> user = consoleUser();
    if (!user) return false;

    // Everything the child needs is prepared here: between fork and exec only system calls run.
    std::vector<std::string> env;
    bool switchUser = false;
    gid_t gid = getgid();
    std::vector<gid_t> groups;
    // Same user: the caller's environment is passed on and no identity switch is made.
    if (*user == getuid()) {
        for (char** e = environ; e && *e; ++e)
            env.emplace_back(*e);
    } else if (geteuid() == 0) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(*user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return false;
        env = sessionEnvironment(entry);
        switchUser = true;
        gid = entry.pw_gid;
        int count = 64;
        groups.resize(static_cast<size_t>(count));
        // When 64 is too few, getgrouplist returns -1 and sets count to the number needed, so the
        // second call gets an array of that size; the final resize trims to the count found.
        if (getgrouplist(entry.pw_name, gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<size_t>(count));
            if (getgrouplist(entry.pw_name, gid, groups.data(), &count) < 0) return false;
        }
        groups.resize(static_cast<size_t>(count));
    } else {
        return false;
    }
    std::string program = findProgram(argv[0], env);
    if (program.empty()) return false;
    // Copied because execve takes non-const char pointers.
    std::vector<std::string> args = argv;
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);
    const uid_t uid = *user;
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

    // Started through an intermediate child that exits at once, so the program is nobody's child
    // here and leaves no zombie behind in a long-running caller.
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        // The intermediate child exits at once, with 0 when the grandchild was forked; the
        // grandchild is then orphaned and never reaped here.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // A new session detaches the program from the caller's terminal and process group.
        setsid();
        // Groups and gid are set before uid, because once setuid drops root the other two calls
        // would be refused.
        if (switchUser &&
            (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(127);
        if (folder && chdir(folder) != 0) _exit(127);
        execve(program.c_str(), argp.data(), envp.data());
        // Reached only when execve fails; the caller never sees this status.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    // True means the grandchild was forked, not that the program started.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace corvane::platform
