/*
 * Tests the systemd unit helpers by exact text: unit names from service names, quoting of
 * ExecStart words, the sections and settings unitFileText writes, escaping of Environment lines,
 * refusal of bad input, and the unit folder chosen from the environment. One test hands a written
 * unit to systemd-analyze, when installed, so systemd itself checks the result.
 */
#include "platform/service/SystemdUnit.h"

#include "platform/service/ServiceManager.h"
#include "platform/shell/RunProgram.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corvane::service;
using corvane::test::ScopedEnv;

TEST(SystemdUnit, UnitNamesKeepSafeCharactersAndEscapeTheRest) {
    const struct {
        const char* service;
        const char* unit;
    } cases[] = {
        {"corvane-serv", "corvane-serv.service"},
        {"Corvane Service", "Corvane\\x20Service.service"},
        {"a/b\\c", "a\\x2fb\\x5cc.service"},
        {".hidden", "\\x2ehidden.service"},
        {"v1.2:x_y", "v1.2:x_y.service"},
        {"Grüß", "Gr\\xc3\\xbc\\xc3\\x9f.service"},
        {"", ""},
    };
    // Among the cases, only a leading "." is escaped while inner ones stay, and non-ASCII text is
    // escaped one UTF-8 byte at a time.
    for (const auto& c : cases)
        EXPECT_EQ(unitNameFor(c.service), c.unit) << c.service;
    // 248 bytes plus the 8-byte ".service" fill the 256-byte limit exactly; one byte more gives an
    // empty name.
    EXPECT_EQ(unitNameFor(std::string(248, 'x')), std::string(248, 'x') + ".service");
    EXPECT_EQ(unitNameFor(std::string(249, 'x')), "");
}

TEST(SystemdUnit, ExecWordsAreQuotedSoSystemdTakesThemLiterally) {
    const struct {
        const char* word;
        const char* quoted;
    } cases[] = {
        {"/opt/corvane/bin/corvane-serv", "\"/opt/corvane/bin/corvane-serv\""},
        {"/opt/My Programs/x", "\"/opt/My Programs/x\""},
        {"/a\"b\\c", "\"/a\\\"b\\\\c\""},
        {"/100%/$HOME/x", "\"/100%%/$$HOME/x\""},
        {"", "\"\""},
    };
    // Each case shows one rule: spaces need only the quotes, "\" and the quote get a backslash,
    // "%" and "$" are doubled, and an empty word still gives a quoted empty word.
    for (const auto& c : cases)
        EXPECT_EQ(quoteExecWord(c.word), c.quoted) << c.word;
    // A line break would end ExecStart= and let the rest be read as a new setting; a tab is
    // refused by the same control check.
    EXPECT_THROW(quoteExecWord("/a\nExecStartPre=/bin/evil"), std::invalid_argument);
    EXPECT_THROW(quoteExecWord("/a\tb"), std::invalid_argument);
}

TEST(SystemdUnit, TheUnitIsANotifyServiceStartedOnDemand) {
    const auto text = unitFileText({.description = "Corvane 100% Service",
                                    .executable = "/opt/c d/corvane-serv",
                                    .arguments = {"-x y"}});
    // "%" in the display name is doubled so that systemd takes it literally.
    EXPECT_NE(text.find("\n[Unit]\nDescription=Corvane 100%% Service\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n[Service]\nType=notify\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExecStart=\"/opt/c d/corvane-serv\" \"-x y\"\n"), std::string::npos)
        << text;
    // Without an [Install] section the unit cannot be enabled and is only started on demand.
    EXPECT_EQ(text.find("[Install]"), std::string::npos) << text;

    EXPECT_THROW(unitFileText({.description = "name", .executable = "relative/x"}),
                 std::invalid_argument);
    EXPECT_THROW(unitFileText({.description = "two\nlines", .executable = "/bin/x"}),
                 std::invalid_argument);
}

TEST(SystemdUnit, TheServiceIsStartedAgainAfterAFailureWithinAStartLimitAndKeepsItsEnvironment) {
    UnitSpec unitSpec{.description = "corvane-serv", .executable = "/opt/corvane/corvane-serv"};
    // The second value holds each character that needs care in Environment=.
    unitSpec.environment = {{"CORVANE_COMMON_APPDATA", "/srv/My Data"},
                        {"VESK_SPOOL_DIR", "/srv/100%/$HOME/\"quoted\"\\"}};
    const auto text = unitFileText(unitSpec);
    EXPECT_NE(text.find("\nStartLimitIntervalSec=60\nStartLimitBurst=5\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nRestart=on-failure\nRestartSec=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nEnvironment=\"CORVANE_COMMON_APPDATA=/srv/My Data\"\n"),
              std::string::npos)
        << text;
    // Traced: "%" is doubled, "$HOME" stays since Environment= does not expand variables, each
    // quote becomes \" and the final backslash \\, all inside one pair of quotes.
    EXPECT_NE(text.find("\nEnvironment=\"VESK_SPOOL_DIR=/srv/100%%/$HOME/\\\"quoted\\\"\\\\\"\n"),
              std::string::npos)
        << text;
    // The start limit belongs to [Unit], the restart to [Service].
    EXPECT_LT(text.find("StartLimitBurst"), text.find("[Service]"));
    EXPECT_GT(text.find("Restart=on-failure"), text.find("[Service]"));

    unitSpec.restart.onFailure = false;
    // With restarts off, Restart= and RestartSec= are gone along with the start limit.
    EXPECT_EQ(unitFileText(unitSpec).find("Restart"), std::string::npos);
    unitSpec.environment = {{"NOT A NAME", "x"}};
    // A name with spaces fails IsEnvironmentName; a line break in a value fails the control check.
    EXPECT_THROW(unitFileText(unitSpec), std::invalid_argument);
    unitSpec.environment = {{"NAME", "two\nlines"}};
    EXPECT_THROW(unitFileText(unitSpec), std::invalid_argument);
}

// systemd's own reading of the unit: no warning, no error. Needs systemd-analyze.
TEST(SystemdUnit, SystemdAcceptsTheUnitAsWritten) {
    const auto analyze = findProgram("systemd-analyze");
    // Skipped rather than failed where systemd's tools are absent.
    if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
    corvane::test::TempDir dir;
    UnitSpec unitSpec{
        "Corvane 100% Service", std::filesystem::read_symlink("/proc/self/exe"), {"-x y", "$HOME"}};
    unitSpec.environment = {{"CORVANE_COMMON_APPDATA", (dir / "My Data").string()},
                        {"VESK_SPOOL_DIR", "/srv/100%/$HOME/\"q\"\\"}};
    const auto unit = dir.write("corvane-test.service", unitFileText(unitSpec));
    const auto result = corvane::platform::runProgram({analyze.string(), "verify", unit.string()});
    ASSERT_TRUE(result.started);
    // Exit 0 with empty output means systemd reported neither an error nor a warning.
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

TEST(SystemdUnit, TheUnitFolderIsTheUsersConfigFolder) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(userUnitFolder(), "/tmp/cfg/systemd/user");
    }
    // An empty value counts as unset, so HOME decides.
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(userUnitFolder(), "/home/someone/.config/systemd/user");
}
