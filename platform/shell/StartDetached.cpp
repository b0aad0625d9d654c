/*
 * Starts a program through a double fork, so the caller reaps only a short-lived intermediate
 * child and the program is left with no parent here. A close-on-exec pipe tells the caller whether
 * exec succeeded.
 */
#include "platform/shell/StartDetached.h"

#include "platform/shell/RunProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::platform {

bool startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::string program = findOnPath(argv[0]);
    // A name that cannot be found fails before any process is created.
    if (program.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    // The intermediate child reports through a pipe whether exec succeeded: the pipe closes on
    // exec (success) or carries a byte (failure).
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        const pid_t grandchild = fork();
        // The intermediate child exits at once, with 0 only when the grandchild was created. The
        // grandchild becomes a new session leader and runs the program.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();
        execve(program.c_str(), argp.data(), environ);
        const char failed = 1;
        (void)!write(report[1], &failed, 1);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) break;
    char byte = 0;
    ssize_t n;
    while ((n = read(report[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Success needs a zero exit from the intermediate child and end of file on the pipe with no
    // byte read, which means exec closed it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

} // namespace corvane::platform
