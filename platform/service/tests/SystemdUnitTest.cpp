#include "platform/service/SystemdUnit.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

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
    for (const auto& c : cases)
        EXPECT_EQ(unitNameFor(c.service), c.unit) << c.service;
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
    for (const auto& c : cases)
        EXPECT_EQ(quoteExecWord(c.word), c.quoted) << c.word;
    EXPECT_THROW(quoteExecWord("/a\nExecStartPre=/bin/evil"), std::invalid_argument);
    EXPECT_THROW(quoteExecWord("/a\tb"), std::invalid_argument);
}

TEST(SystemdUnit, TheUnitIsANotifyServiceStartedOnDemand) {
    const auto text = unitFileText({"Corvane 100% Service", "/opt/c d/corvane-serv", {"-x y"}});
    EXPECT_NE(text.find("\n[Unit]\nDescription=Corvane 100%% Service\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n[Service]\nType=notify\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExecStart=\"/opt/c d/corvane-serv\" \"-x y\"\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("[Install]"), std::string::npos) << text;

    EXPECT_THROW(unitFileText({"name", "relative/corvane-serv", {}}), std::invalid_argument);
    EXPECT_THROW(unitFileText({"two\nlines", "/bin/x", {}}), std::invalid_argument);
}

TEST(SystemdUnit, TheUnitFolderIsTheUsersConfigFolder) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(userUnitFolder(), "/tmp/cfg/systemd/user");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(userUnitFolder(), "/home/someone/.config/systemd/user");
}
