/*
 * Tests shellOpen, launchInUserSession and consoleUserFrom against a per-process temporary folder
 * holding a recording script. The script writes its working folder and then each argument on its
 * own line to a temporary file, then renames that file into place, so recorded() never reads a
 * half-written record. Each test compares that record with the arguments it passed.
 */
#include "platform/shell/SessionLaunch.h"
#include "platform/shell/ShellOpen.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane::platform;

namespace {

// A folder with a script that writes its working folder and each argument, one per line.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("shell-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
        script = folder / "record";
        std::ofstream(script) << "#!/bin/sh\npwd > \"$0.out.tmp\"\nfor a in \"$@\"; do printf "
                                 "'%s\\n' \"$a\" >> \"$0.out.tmp\"; done\n"
                                 "mv \"$0.out.tmp\" \"$0.out\"\n";
        // owner_all lets the test's own user run the script.
        fs::permissions(script, fs::perms::owner_all);
    }
    void TearDown() override {
        // The opener variable is cleared so one test's setting does not reach the next.
        unsetenv(kOpenerVariable);
        fs::remove_all(folder);
    }
    std::string recorded(bool wait = false) {
        fs::path out = script.string() + ".out";
        // With wait set, this polls up to 500 times at 20 ms, about 10 seconds, for the record.
        // Without it, a missing record reads as empty text.
        for (int i = 0; wait && i < 500 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path folder, script;
};

} // namespace

TEST_F(ShellTest, OpenerGetsTheFileAsOneArgument) {
    setenv(kOpenerVariable, script.c_str(), 1);
    for (std::string file : {"/tmp/a b/report.pdf", "/tmp/it's \"quoted\" $HOME;ls.pdf"}) {
        fs::remove(script.string() + ".out");
        ASSERT_TRUE(shellOpen(file));
        std::string text = recorded();
        // The first line is the working folder. The rest must be the file name unchanged, with
        // quotes, spaces, dollar sign and semicolon included.
        EXPECT_EQ(text.substr(text.find('\n') + 1), file + "\n");
    }
}

TEST_F(ShellTest, MissingOpenerIsAFailure) {
    setenv(kOpenerVariable, (folder / "no-such-opener").c_str(), 1);
    // The opener path does not exist, so starting it fails and shellOpen reports false.
    EXPECT_FALSE(shellOpen("x.pdf"));
}

TEST_F(ShellTest, LaunchRunsInTheFolderWithTheArguments) {
    // The launch can only be checked when this process's user is the console user.
    if (!consoleUser() || *consoleUser() != getuid())
        GTEST_SKIP() << "another user is at the console";
    fs::path work = folder / "work dir";
    fs::create_directories(work);
    ASSERT_TRUE(launchInUserSession({script.string(), "one two", "\"three\""}, work.string()));
    // The launch does not wait, so the record is polled for. The expected folder is the canonical
    // form of the work folder.
    EXPECT_EQ(recorded(true), fs::canonical(work).string() + "\none two\n\"three\"\n");
}

TEST_F(ShellTest, LaunchOfAMissingProgramFails) {
    // Both a name found nowhere and an empty argument vector must fail.
    EXPECT_FALSE(launchInUserSession({"corvane-no-such-program"}, "/"));
    EXPECT_FALSE(launchInUserSession({}, "/"));
}

TEST_F(ShellTest, ConsoleUserComesFromTheSeatRecord) {
    const struct {
        const char* record; // nullptr: no seat management
        std::optional<uid_t> user;
    } cases[] = {
        {nullptr, getuid()},
        {"ACTIVE=c2\nACTIVE_UID=1234\n", 1234u},
        {"ACTIVE_UID=\n", std::nullopt}, // a seat with nobody logged on
        {"ACTIVE_UID=12x\n", std::nullopt},
        {"", std::nullopt},
    };
    // Each case starts with no seat file. A null record leaves it absent, and an empty string
    // writes an empty file.
    for (const auto& c : cases) {
        const fs::path seat = folder / "seat0";
        fs::remove(seat);
        if (c.record) std::ofstream(seat) << c.record;
        EXPECT_EQ(consoleUserFrom(seat.string()), c.user) << (c.record ? c.record : "none");
    }
}
