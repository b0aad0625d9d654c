// The installation as a user meets it: `cmake --install` into a temporary prefix, corvane-setup,
// a conversion with the installed launcher, and corvane-setup --remove, after which nothing of
// the set-up is left in the user's folders or registry.

#include "platform/shell/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace corvane;
namespace fs = std::filesystem;

namespace {

platform::RunResult RunCommand(const std::vector<std::string>& argv, int seconds = 120) {
    platform::RunOptions options;
    options.timeout = std::chrono::seconds(seconds);
    return platform::runProgram(argv, options);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(Installation, InstallSetUpConvertAndRemoveLeavesNothingBehind) {
    if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-run-session is not installed";
    test::TempDir dir;
    const fs::path prefix = dir / "prefix", home = dir / "home";
    fs::create_directories(home);
    fs::create_directories(dir / "run");
    // A user of their own: every folder the programs use lies below this home.
    test::ScopedEnv envHome("HOME", home.string());
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").string());
    test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "");
    test::ScopedEnv qt("QT_QPA_PLATFORM", "offscreen");
    // Set, not left to HOME: the session bus looks for activation files in the account's home
    // unless XDG_DATA_HOME names the folder.
    test::ScopedEnv dataHome("XDG_DATA_HOME", (home / ".local/share").string());
    for (const char* name : {"XDG_CONFIG_HOME", "CORVANE_REGISTRY_DIR", "CORVANE_COMMON_APPDATA",
                             "VESK_SPOOL_DIR", "CORVANE_OFFICE_SETTINGS_DIR", "XDG_DATA_DIRS"})
        unsetenv(name);

    auto install = RunCommand({"cmake", "--install", CORVANE_BUILD_DIR, "--prefix", prefix.string()}, 300);
    ASSERT_EQ(install.exitStatus, 0) << install.output;
    ASSERT_TRUE(fs::is_symlink(prefix / "bin/corvane"));

    // The user's commands as a shell runs them: found on PATH, so that each program is started by
    // its bare name, in the home folder.
    const std::string path = (prefix / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    auto asUser = [&](const std::string& line) {
        platform::RunOptions options;
        options.timeout = std::chrono::seconds(300);
        options.workingFolder = home.string();
        options.environment = {"PATH=" + path};
        return platform::runProgram({"sh", "-c", line}, options);
    };
    const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };

    auto setup = asUser("corvane-setup");
    ASSERT_EQ(setup.exitStatus, 0) << setup.output;
    EXPECT_TRUE(fs::exists(home / ".local/share/applications/corvane-word.desktop"));

    const fs::path pdf = dir / "out/report.pdf";
    fs::create_directories(pdf.parent_path());
    // The conversion reaches the service on a session bus of its own, which starts the service
    // from the activation files the set-up wrote; the bus ends with the launcher.
    auto convert = asUser("dbus-run-session -- corvane convert " +
                          quoted(fs::path(CORVANE_SOURCE_DIR) / "tests/e2e/fixtures/report.docx") + " -o " +
                          quoted(pdf));
    EXPECT_EQ(convert.exitStatus, 0) << convert.output;
    EXPECT_TRUE(fs::exists(pdf));

    auto remove = asUser("corvane-setup --remove");
    EXPECT_EQ(remove.exitStatus, 0) << remove.output;

    // What is left in the home folder: the registry's files (without a trace of corvane, the
    // Office keys or the printer) and caches.
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        // Links count too: a desktop entry or a service link left behind is a link.
        if (entry.is_directory() && !entry.is_symlink()) continue;
        const std::string path = fs::relative(entry.path(), home).string();
        if (path.rfind(".cache/", 0) == 0) continue;
        ASSERT_EQ(path.rfind(".config/corvane/registry/", 0), 0u) << "left behind: " << path;
        // The hive's first line names its format ("corvane-registry-hive"); the keys follow it.
        std::string text = Lower(test::readFile(entry.path()));
        text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n'));
        for (const char* trace : {"corvane", "installroot", "msocontextmenuext", "{bbd3ccb6", "converter class"})
            EXPECT_EQ(text.find(trace), std::string::npos) << path << " still holds " << trace;
    }
    // Nor a socket, lock or other runtime file of the service.
    for (const auto& entry : fs::recursive_directory_iterator(dir / "run"))
        EXPECT_TRUE(entry.is_directory() && !entry.is_symlink()) << "left behind: " << entry.path();
}

} // namespace
