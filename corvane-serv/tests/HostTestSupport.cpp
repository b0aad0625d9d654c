/*
 * Builds and drives a throwaway installation of the service for process tests. The constructor
 * copies the executable and installed data into a temporary folder, and Environment lists the
 * variables that point every lookup at its subfolders. Start spawns the executable with exactly
 * that environment and appends its standard error to stderr.txt, which StandardError reads back;
 * Run is Start followed by WaitForExit. ConnectToServer polls object creation until a server
 * answers. PrivateBus starts a dbus-daemon on a socket in the installation's root and stops it
 * when destroyed.
 */
#include "HostTestSupport.h"

#include "platform/com/BusConnection.h"
#include "platform/com/ServiceFiles.h"
#include "support/Wait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::serv::testing {
namespace fs = std::filesystem;

namespace {

// Starts `words[0]` (looked up in PATH when it has no slash) with exactly `env`; its standard
// error goes to `errorFile` when one is given. The process ID, or 0 when it could not start.
pid_t Spawn(std::vector<std::string> words, std::vector<std::string> env,
            const fs::path& errorFile = {}) {
    // argv and envp point into the by-value copies `words` and `env`, which live until the spawn
    // returns. Each list ends with the null entry that exec needs.
    std::vector<char*> argv, envp;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errorPath = errorFile.string();
    // Descriptor 2 is opened with O_APPEND and without O_TRUNC, so every start of the same
    // installation adds to one file instead of overwriting it.
    if (!errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno. Any nonzero result becomes
    // pid 0, which Start turns into an exception.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

} // namespace

HostInstallation::HostInstallation(bool sessionBus) : sessionBus_(sessionBus) {
    fs::create_directories(dir_ / "bin");
    fs::copy_file(CORVANE_SERV_EXECUTABLE, Executable());
    fs::copy_file(fs::path(CORVANE_INSTALLED_DATA) / "data.dat", dir_ / "bin/data.dat");
    fs::create_directories(dir_ / "common");
    fs::copy(fs::path(CORVANE_INSTALLED_DATA) / "Corvane", dir_ / "common/Corvane",
             fs::copy_options::recursive);
    fs::create_directories(dir_ / "run");
    fs::create_directories(dir_ / "spool");
}

void HostInstallation::SetServiceCaption(const std::string& caption) {
    // Without the archive the texts come from the plain interface.xml beside its path.
    fs::remove(DataFolder() / "interface.dat");
    dir_.write("common/Corvane/Data/interface.xml", "<Corvane><MainSettings><Service Caption=\"" +
                                                        caption + "\"/></MainSettings></Corvane>");
}

std::vector<std::string> HostInstallation::Environment() const {
    const auto at = [&](const char* name) { return (dir_ / name).string(); };
    std::vector<std::string> env = {
        "CORVANE_REGISTRY_DIR=" + at("registry"),
        "CORVANE_COMMON_APPDATA=" + at("common"),
        "CORVANE_EVENT_LOG_FILE=" + EventLogFile().string(),
        "XDG_CONFIG_HOME=" + at("config"),
        "XDG_DATA_HOME=" + at("share"),
        "XDG_RUNTIME_DIR=" + at("run"),
        "VESK_SPOOL_DIR=" + at("spool"),
        "HOME=" + at("home"),
    };
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The variable is always listed, with an empty value when there is no session bus.
    // ApplyToThisProcess therefore overwrites this process's own value instead of leaving it.
    env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + (sessionBus_ && bus ? bus : ""));
    return env;
}

void HostInstallation::ApplyToThisProcess() {
    for (const auto& entry : Environment()) {
        // The entry is split at the first '=', so a value that itself contains '=' stays whole, as
        // in "unix:path=…".
        const auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
}

pid_t HostInstallation::Start(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> words{Executable().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The extra variables come first and replace those of the same name.
    auto env = extraEnvironment;
    for (const auto& entry : Environment()) {
        // The name keeps its '=' so that the prefix test matches whole names. With the extra
        // "HOME=/x", the entry "HOME=…" is dropped, but "XDG_DATA_HOME=…" is kept, because
        // "HOME=/x" does not start with "XDG_DATA_HOME=".
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : extraEnvironment)
            replaced = replaced || extra.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    const pid_t pid = Spawn(words, env, dir_ / "stderr.txt");
    if (pid == 0) throw std::runtime_error("cannot start " + words[0]);
    return pid;
}

int HostInstallation::Run(const std::vector<std::string>& arguments) const {
    return WaitForExit(Start(arguments));
}

std::string HostInstallation::StandardError() const {
    const auto file = dir_ / "stderr.txt";
    return fs::exists(file) ? corvane::test::readFile(file) : std::string();
}

int WaitForExit(pid_t pid) {
    int status = 0;
    // Only EINTR is retried. A process ended by a signal also gives -1 through the WIFEXITED test.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace corvane::serv::testing

namespace corvane::serv::testing {

com::ComPtr<com::IDispatch> ConnectToServer(const com::CLSID& clsid) {
    com::ComPtr<com::IDispatch> object;
    // Creation must return exactly S_OK, and the loop stops only once the object also gives
    // IDispatch. If the bounded wait runs out first, `object` may be empty.
    test::WaitUntil([&] {
        com::ComPtr<com::IUnknown> unknown;
        if (com::CoCreateInstance(clsid, com::CLSCTX_LOCAL_SERVER, &unknown) != com::S_OK)
            return false;
        object = com::QueryInterface<com::IDispatch>(unknown);
        return bool(object);
    });
    return object;
}

PrivateBus::PrivateBus(const HostInstallation& host, Kind kind) {
    const auto socket = host.Root() / "bus";
    address_ = "unix:path=" + socket.string();
    if (kind == Kind::Session) {
        pid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--address=" + address_},
                     host.Environment());
    } else {
        const auto config = host.Root() / "bus.conf";
        // The bare bus learns where the activation files are only from this configuration; its own
        // environment holds nothing of the installation.
        std::ofstream(config) << com::PrivateBusConfiguration(address_, host.ActivationFolder());
        std::vector<std::string> env{"HOME=" + (host.Root() / "bus-home").string()};
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        pid_ = Spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork"}, env);
    }
    // Ready needs three things within the wait: a started daemon, an existing socket, and a bus
    // that answers at the address.
    ready_ = pid_ && test::WaitUntil([&] { return fs::exists(socket) && com::detail::BusAnswersAt(address_); });
}

PrivateBus::~PrivateBus() {
    // Only a daemon that was actually spawned is signalled and then reaped, so no zombie process
    // is left behind.
    if (pid_) {
        ::kill(pid_, SIGTERM);
        WaitForExit(pid_);
    }
}

} // namespace corvane::serv::testing
