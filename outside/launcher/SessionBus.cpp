/*
 * Makes sure a D-Bus session bus is available to the conversion service. It first tries the bus
 * the environment names. Failing that, it starts a private dbus-daemon on a socket in a new
 * temporary folder and waits until the bus answers. It then publishes the address in
 * DBUS_SESSION_BUS_ADDRESS for the rest of the process. Stop kills and reaps the daemon and
 * removes the folder, and runs on every failure path after the fork and from the destructor.
 */
#include "outside/launcher/SessionBus.h"

#include "platform/com/BusConnection.h"

#include <sdbus-c++/sdbus-c++.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace corvane::launcher {

namespace {

std::string TemporaryFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is set, non-empty and an existing folder; otherwise
    // /tmp.
    std::string base = runtime && *runtime && std::filesystem::is_directory(runtime) ? runtime : "/tmp";
    std::string pattern = base + "/corvane-bus-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for a private session bus: " +
                                 std::string(std::strerror(errno)));
    return pattern;
}

} // namespace

bool SessionBusReachable() {
    try {
        // Opening a connection is the test: sdbus-c++ throws sdbus::Error when the bus cannot be
        // reached.
        auto connection = sdbus::createSessionBusConnection();
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

PrivateSessionBus::PrivateSessionBus() : folder_(TemporaryFolder()) {
    const std::string socket = folder_ + "/bus";
    address_ = "unix:path=" + socket;
    const std::string addressArgument = "--address=" + address_;
    // argv is built before fork, so the child only redirects output and execs.
    std::vector<const char*> argv = {"dbus-daemon", "--session", "--nofork", addressArgument.c_str(),
                                     nullptr};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start a private session bus: fork failed");
    if (pid_ == 0) {
        // The bus ends with the launcher, even when the launcher is killed. Its output and that
        // of the service it starts stay off the terminal, where the launcher reports each failure
        // in one line; the service reports to the journal as well.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // When /dev/null cannot be opened, the daemon simply keeps the launcher's output streams.
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    // Up to 200 tries 25 ms apart, about 5 seconds. The socket file must exist and the bus must
    // answer before its address is published.
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(socket) && com::detail::BusAnswersAt(address_)) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
            return;
        }
        int status = 0;
        // A child that has already exited, including _exit(127) from a failed exec, is reaped
        // here. pid_ is set to 0 so that Stop never signals a reused process id.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("no session bus is reachable and dbus-daemon could not be "
                                     "started (is the dbus-daemon package installed?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // On timeout, the still-running daemon is killed and its folder removed before throwing.
    Stop();
    throw std::runtime_error("no session bus is reachable and a private one did not start in time");
}

PrivateSessionBus::~PrivateSessionBus() {
    Stop();
}

// Idempotent: a zero pid skips the kill, and the cleared folder name skips the removal, so the
// destructor can follow an earlier Stop.
void PrivateSessionBus::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

std::unique_ptr<PrivateSessionBus> EnsureSessionBus() {
    // Null means the existing bus is used; callers test the pointer to know whether a private bus
    // is running.
    if (SessionBusReachable()) return nullptr;
    return std::make_unique<PrivateSessionBus>();
}

} // namespace corvane::launcher
