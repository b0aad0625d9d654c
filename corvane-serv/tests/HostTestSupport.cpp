#include "HostTestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::serv::testing {
namespace fs = std::filesystem;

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
    env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + (sessionBus_ && bus ? bus : ""));
    return env;
}

void HostInstallation::ApplyToThisProcess() {
    for (const auto& entry : Environment()) {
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
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : extraEnvironment)
            replaced = replaced || extra.rfind(name, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto errFile = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + words[0]);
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
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace corvane::serv::testing
