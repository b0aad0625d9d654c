/*
 * Runs the opener named by the opener variable when it is set and not empty, else xdg-open, with
 * the file as its one argument. It succeeds only on a normal exit with status zero.
 */
#include "platform/shell/ShellOpen.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace corvane::platform {

bool shellOpen(const std::string& file) {
    const char* configured = std::getenv(kOpenerVariable);
    const std::string opener = configured && *configured ? configured : "xdg-open";
    std::string fileArgument = file;
    char* argv[] = {const_cast<char*>(opener.c_str()), fileArgument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is retried; any other wait error counts as failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace corvane::platform
