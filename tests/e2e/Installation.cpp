/*
 * Builds a self-contained installation in the host's temporary root and runs programs inside it.
 * The constructor copies the launcher, converter module, registration tool and printer tool into
 * the root's bin folder and creates a home folder. Register then registers the service, the module
 * and the printer, and Convert and Run spawn programs with the host's environment, capturing their
 * output in files in the root. Profiles have to be added before the service reads them.
 */
#include "Installation.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>

namespace fs = std::filesystem;

namespace corvane::test::e2e {

namespace {

constexpr const char* kPrinterGuid = "{BBD3CCB6-C626-4985-A741-8738323D2536}";
constexpr const char* kNotifyClass = "{F53B64EA-F7E7-4F99-BA45-FF26379BC8BA}";

} // namespace

Installation::Installation() {
    // With default options, copy_file fails if the target already exists, so each Installation
    // needs a fresh host root.
    for (const char* file : {CORVANE_LAUNCHER, CORVANE_MODULE_FILE, CORVANE_REGSVR, VESK_PRINTER})
        fs::copy_file(file, host_.Root() / "bin" / fs::path(file).filename());
    fs::create_directories(host_.Root() / "home");
}

fs::path Installation::Bin(const char* name) const {
    return host_.Root() / "bin" / name;
}

void Installation::AddProfiles(const std::string& profiles) const {
    const fs::path file = host_.DataFolder() / "profiles.xml";
    std::string text = test::readFile(file);
    // The profiles go in before the last closing tag; if the file has no "</Profiles>", rfind
    // gives npos and insert throws std::out_of_range.
    text.insert(text.rfind("</Profiles>"), profiles);
    std::ofstream(file, std::ios::trunc) << text;
}

void Installation::Register(bool service) {
    if (service) {
        // An ASSERT in a void function only returns from Register, so the calling test keeps
        // running unless it checks for fatal failures.
        ASSERT_EQ(host_.Run({"-RegServer"}), 0) << host_.StandardError();
    }
    ASSERT_EQ(Run({Bin("corvane-regsvr").string(), Bin("CORVANE.so").string()}).status, 0);
    ASSERT_EQ(Run({Bin("vesk-printer").string(), "add", "corvane PDF", "--guid", kPrinterGuid, "--notify",
                   kNotifyClass})
                  .status,
              0);
}

Result Installation::Convert(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {Bin("corvane").string(), "convert"});
    return Run(arguments);
}

Result Installation::Run(std::vector<std::string> words) const {
    // The files are opened without O_TRUNC, so stale files are removed first; otherwise a shorter
    // run would leave the tail of an earlier one.
    const fs::path out = host_.Root() / "out.txt", err = host_.Root() / "err.txt";
    fs::remove(out);
    fs::remove(err);
    std::vector<char*> argv, envp;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // The environment is kept in a local so that the strings envp points into stay alive through
    // the spawn.
    auto env = host_.Environment();
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    Result result;
    // posix_spawn does no PATH search, so words[0] must be a path. If the spawn fails, status
    // keeps its default of -1, but any output files are still read.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        result.status = serv::testing::WaitForExit(pid);
    posix_spawn_file_actions_destroy(&actions);
    result.out = fs::exists(out) ? test::readFile(out) : "";
    result.err = fs::exists(err) ? test::readFile(err) : "";
    return result;
}

bool HaveBus() {
    // std::system returns the shell's status, which is 0 only when `command -v` finds dbus-daemon.
    return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
}

} // namespace corvane::test::e2e
