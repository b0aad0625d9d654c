/*
 * Runs another program without a shell and collects its combined output within a time limit.
 * findOnPath resolves the name against PATH; runProgram builds the argument and environment
 * arrays, spawns the program in a new process group with stdin on /dev/null and stdout and stderr
 * on one pipe, reads the pipe until it closes or the deadline passes, then reaps the child through
 * waitUntil. On timeout the whole group is signalled, so helpers the program started end with it.
 */
#include "platform/shell/RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths/FileDescriptor.h"

extern char** environ;

namespace corvane::platform {
namespace {

bool executable(const std::string& path)
{
    struct stat st {};
    // A directory with its execute bit set fails S_ISREG, so it is never picked from PATH.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Waits for `pid` until `deadline`; true when it ended (its status in `status`).
bool waitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline)
{
    // Polls every 10 ms with WNOHANG because waitpid has no timeout; EINTR retries, and any other
    // waitpid failure ends the wait as though the child had ended.
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::usleep(10000);
    }
}

} // namespace

std::string findOnPath(const std::string& program)
{
    if (program.empty())
        return {};
    // A name with a slash is not searched for: it is used as given, relative to the working
    // folder, if runnable.
    if (program.find('/') != std::string::npos)
        return executable(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t at = 0;
    // The <= lets a trailing ":" yield one last empty entry: "/usr/bin:" tries "/usr/bin", then
    // ".", since empty entries mean the current folder.
    while (at <= folders.size()) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        std::string folder = folders.substr(at, end - at);
        at = end + 1;
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        if (executable(candidate))
            return candidate;
    }
    return {};
}

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options)
{
    RunResult result;
    if (argv.empty())
        return result;
    const std::string program = findOnPath(argv[0]);
    if (program.empty())
        return result;

    int pipeFds[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions give the child its
    // own 1 and 2, which stay open across exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    FileDescriptor readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The child sees the resolved path as its argv[0], not the name as passed.
    args[0] = const_cast<char*>(program.c_str());
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    for (const std::string& add : options.environment) {
        // The prefix includes the "=", so an added "PATH=x" replaces "PATH=..." but not
        // "PATHEXT=...".
        const std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(envStrings, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        envStrings.push_back(add);
    }
    std::vector<char*> env;
    for (std::string& e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 makes the child lead a new group whose id is its pid, which kill(-pid)
    // targets below; the empty mask unblocks in the child any signals the calling thread had
    // blocked.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(writeEnd.release());
    // posix_spawn returns an error number instead of setting errno; on failure started stays
    // false.
    if (spawned != 0)
        return result;
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{readEnd.get(), POLLIN, 0};
        // Waits at most one second per poll so the deadline is rechecked; 0 means nothing arrived
        // and the loop goes on.
        const int r = ::poll(&p, 1, int(std::min<int64_t>(left.count(), 1000)));
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n <= 0) {
            // End of file or a read error ends the loop; only an interrupted read keeps it going.
            open = n < 0 && errno == EINTR;
            continue;
        }
        // Output past the limit is still read, just dropped, so the program never stalls on a full
        // pipe.
        if (result.output.size() < options.outputLimit)
            result.output.append(buffer, std::min<size_t>(size_t(n), options.outputLimit - result.output.size()));
    }
    int status = 0;
    // Output ends when the program closes it; the program itself may take a moment more. A
    // program still running at the deadline is ended with its whole group (helpers included).
    if (result.timedOut || !waitUntil(pid, status, deadline)) {
        result.timedOut = true;
        ::kill(-pid, SIGTERM);
        // Three seconds after SIGTERM the group gets SIGKILL, and the blocking waitpid then reaps
        // the program so no zombie stays.
        if (!waitUntil(pid, status, std::chrono::steady_clock::now() + std::chrono::seconds(3))) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        ::kill(-pid, SIGKILL); // helpers that outlived the program
        return result;
    }
    // A program ended by a signal reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace corvane::platform
