/*
 * Tests ServiceManager inside a temporary folder: each fixture points XDG_CONFIG_HOME,
 * XDG_RUNTIME_DIR and the systemctl program named by kSystemctlVariable into it, so units land
 * under the folder and systemctl calls reach a shell script that logs its arguments. The tests
 * check the codes Create, Stop and Delete return, the unit file written, and the exact systemctl
 * calls made with and without a user manager. The last test checks runProgram and findProgram
 * directly.
 */
#include "platform/service/ServiceManager.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace corvane::service;
using corvane::test::readFile;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

namespace {

class ServiceManagerTest : public ::testing::Test {
protected:
    // Declared before the ScopedEnv members, which use it in their initializers; members are built
    // in declaration order.
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "run").string()};
    ScopedEnv systemctl{kSystemctlVariable, (dir / "systemctl").string()};

    // A stand-in for systemctl that writes each call's arguments, one a line, and answers
    // "is-active" with the exit status kept in the file "active".
    void InstallFakeSystemctl() {
        // Each argument goes on its own line and each call ends with "--", so a unit name with a
        // space stays one line; "$3" is the verb because "--user" and "--quiet" come first.
        dir.write("systemctl", "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.calls\"; done\n"
                               "echo -- >> \"$0.calls\"\n"
                               "case \"$3\" in is-active) exit $(cat \"$0.active\");; esac\n"
                               "exit 0\n");
        // Exit status 0 makes is-active report the unit as active until a test writes another
        // status.
        dir.write("systemctl.active", "0");
        ::chmod((dir / "systemctl").c_str(), 0755);
    }
    // The tests use this file in the runtime folder as the sign that a user manager runs; the two
    // tests below differ only in it.
    void StartUserManager() { dir.write("run/systemd/private", ""); }
    std::string Calls() {
        return std::filesystem::exists(dir / "systemctl.calls") ? readFile(dir / "systemctl.calls")
                                                                : "";
    }
};

const ServiceConfig kConfig{"Corvane Service", "Corvane Service", "/opt/corvane/corvane-serv", {}};

} // namespace

TEST_F(ServiceManagerTest, CreateWritesTheUnitOnceAndDeleteRemovesIt) {
    ServiceManager scm;
    ASSERT_TRUE(scm.IsOpen());
    EXPECT_FALSE(scm.Exists(kConfig.name));
    ASSERT_EQ(scm.Create(kConfig), ERROR_SUCCESS);
    // The space in the service name becomes "\x20" in the unit file name.
    const auto file = dir / "config/systemd/user/Corvane\\x20Service.service";
    EXPECT_EQ(scm.UnitFile(kConfig.name), file);
    EXPECT_TRUE(scm.Exists(kConfig.name));
    EXPECT_NE(readFile(file).find("ExecStart=\"/opt/corvane/corvane-serv\"\n"), std::string::npos);

    // A second Create with the same name is refused instead of overwriting the unit.
    EXPECT_EQ(scm.Create(kConfig), ERROR_SERVICE_EXISTS);
    EXPECT_EQ(scm.Delete(kConfig.name), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(scm.Delete(kConfig.name), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_EQ(scm.Stop(kConfig.name), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(ServiceManagerTest, BadNamesAndTextsAreRefused) {
    ServiceManager scm;
    // An empty name gives an empty unit name and so ERROR_INVALID_NAME; a relative executable and
    // one with a line break are what unitFileText throws for, returned as ERROR_INVALID_PARAMETER.
    EXPECT_EQ(scm.Create({"", "x", "/bin/x", {}}), ERROR_INVALID_NAME);
    EXPECT_EQ(scm.Create({"x", "x", "relative", {}}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(scm.Create({"x", "x", "/bin/x\n", {}}), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(scm.Exists("x"));
    // An empty folder, as userUnitFolder gives with neither variable set, leaves the manager not
    // open.
    EXPECT_FALSE(ServiceManager(std::filesystem::path()).IsOpen());
}

TEST_F(ServiceManagerTest, WithoutAUserManagerNothingIsActiveAndSystemctlIsNotRun) {
    InstallFakeSystemctl();
    ServiceManager scm;
    ASSERT_EQ(scm.Create(kConfig), ERROR_SUCCESS);
    EXPECT_FALSE(ServiceManager::UserManagerRuns());
    EXPECT_EQ(scm.Stop(kConfig.name), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(scm.Delete(kConfig.name), ERROR_SUCCESS);
    // Nothing was logged: the unit was written and deleted without any systemctl call.
    EXPECT_EQ(Calls(), "");
}

TEST_F(ServiceManagerTest, WithAUserManagerSystemctlGetsTheUnitAsOneArgument) {
    InstallFakeSystemctl();
    StartUserManager();
    ServiceManager scm;
    ASSERT_EQ(scm.Create(kConfig), ERROR_SUCCESS);
    // Create reloads the manager's units once after writing the file.
    EXPECT_EQ(Calls(), "--user\ndaemon-reload\n--\n");
    std::filesystem::remove(dir / "systemctl.calls");

    EXPECT_EQ(scm.Stop(kConfig.name), ERROR_SUCCESS);
    EXPECT_EQ(Calls(), "--user\n--quiet\nis-active\nCorvane\\x20Service.service\n--\n"
                       "--user\nstop\nCorvane\\x20Service.service\n--\n");
    std::filesystem::remove(dir / "systemctl.calls");

    // A nonzero is-active status reads as inactive, and stop is then never called.
    dir.write("systemctl.active", "3"); // inactive
    EXPECT_EQ(scm.Stop(kConfig.name), ERROR_SERVICE_NOT_ACTIVE);
    EXPECT_EQ(Calls(), "--user\n--quiet\nis-active\nCorvane\\x20Service.service\n--\n");
}

TEST(RunProgram, ArgumentsArriveIntactAndTheExitStatusComesBack) {
    TempDir dir;
    const auto out = dir / "out";
    // sh -c takes the word after the script as $0, here the output file; the remaining words must
    // arrive unsplit and unexpanded.
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"; exit 7", out.string(),
                                     "a b", "$HOME", "'q'", ";"}),
              7);
    EXPECT_EQ(readFile(out), "a b|$HOME|'q'|;|");
    // A program that cannot be found gives -1.
    EXPECT_EQ(runProgram(dir / "missing", {}), -1);
    EXPECT_EQ(findProgram("sh").filename(), "sh");
    EXPECT_TRUE(findProgram("no-such-program-here").empty());
}
