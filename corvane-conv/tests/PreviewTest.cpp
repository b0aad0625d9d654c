/*
 * Checks that opening a PDF hands its path, unchanged, to the system opener. It does so through
 * OpenPDF directly, through the runner command that PreviewCommand builds, and after a conversion
 * with the preview flag set. RecordingOpener points the opener variable at a shell script, so each
 * test reads what the opener received from a file instead of launching a viewer.
 */
#include "corvane-conv/Preview.h"

#include "ConvFixtures.h"
#include "platform/com/HResult.h"
#include "platform/shell/SessionLaunch.h"
#include "platform/shell/ShellOpen.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

// posix_spawn below passes the current environment on, so the opener variable reaches the runner.
extern char** environ;

namespace {

// An opener that records the arguments it gets, one per line, in "<script>.out".
struct RecordingOpener {
    test::TempDir dir;
    fs::path script = dir / "opener";
    fs::path out = dir / "opener.out";
    std::unique_ptr<test::ScopedEnv> env;
    // With `folder`, the first line is the folder the opener runs in.
    explicit RecordingOpener(bool folder = false) {
        // Lines go to a .tmp file that is renamed to .out at the end, so .out appears only once
        // complete and a poll for it never reads a partial list.
        std::ofstream(script) << "#!/bin/sh\n"
                              << (folder ? "pwd > \"$0.tmp\"\n" : "")
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                                 "\"$0.tmp\"; done\nmv \"$0.tmp\" \"$0.out\"\n";
        // owner_all includes the execute bit needed to run the script.
        fs::permissions(script, fs::perms::owner_all);
        env = std::make_unique<test::ScopedEnv>(platform::kOpenerVariable, script.string());
    }
    std::string recorded(bool wait) {
        // With wait set, this polls for up to 1000 × 20 ms = 20 s. Without it, it reads at once
        // and gives an empty string if nothing was written.
        for (int i = 0; wait && i < 1000 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Spaces, quotes, an ampersand, a semicolon and $( ) must all reach the opener as literal
// characters.
const std::string kAwkwardPaths[] = {
    "/tmp/plain.pdf",
    "/tmp/with spaces/My Report.pdf",
    "/tmp/it's \"quoted\" & $(echo no) ;ls.pdf",
};

} // namespace

TEST(Preview, OpenPDFHandsTheUnquotedPathToTheOpener) {
    for (const std::string& path : kAwkwardPaths) {
        RecordingOpener opener;
        // OpenPDF gets the path in double quotes, and the opener must see it without them. Reading
        // without waiting works only if the opener has finished by the time OpenPDF returns.
        OpenPDF(nullptr, nullptr, ("\"" + path + "\"").c_str(), 1);
        EXPECT_EQ(opener.recorded(false), path + "\n");
    }
    RecordingOpener opener;
    OpenPDF(nullptr, nullptr, "", 1);
    OpenPDF(nullptr, nullptr, nullptr, 1);
    // An empty or null path starts no opener.
    EXPECT_FALSE(fs::exists(opener.out));
}

TEST(Preview, TheRunnerCallsTheLibrarysEntry) {
    for (const std::string& path : kAwkwardPaths) {
        RecordingOpener opener;
        const auto command = PreviewCommand(path);
        ASSERT_EQ(command.size(), 4u);
        EXPECT_EQ(command[2], "OpenPDF");
        EXPECT_EQ(command[3], "\"" + path + "\"");
        EXPECT_EQ(fs::canonical(command[1]), fs::canonical(CORVANE_CONV_LIBRARY));
        // Replacing the first element with the runner binary calls the same library entry in a
        // child process.
        std::vector<std::string> args = {CORVANE_RUNDLL, command[1], command[2], command[3]};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The child has already exited, so the file is read without waiting.
        EXPECT_EQ(opener.recorded(false), path + "\n");
    }
}

TEST(Preview, ConvertOpensTheSavedFileWhenAsked) {
    // Skipped unless a console user exists and is the same user as this process.
    if (!platform::consoleUser() || *platform::consoleUser() != getuid())
        GTEST_SKIP() << "another user is at the console";
    RecordingOpener opener(true);
    CPDFConvertInfo info;
    info.preview = true;
    ConvertOptions options;
    options.info = &info;
    options.output = (opener.dir / "my \"saved\" report.pdf").string();
    ConvertRun run = convertWith(options);
    ASSERT_EQ(run.result, com::S_OK);
    // Opened from the library's folder, where the helper was started.
    const std::string folder = fs::canonical(CORVANE_CONV_LIBRARY).parent_path().string();
    // The open happens after convert returns, hence the wait. The script's pwd line comes first,
    // then the path.
    EXPECT_EQ(opener.recorded(true), folder + "\n" + options.output + "\n");

    // Without the flag, or when the save fails, nothing is opened.
    RecordingOpener quiet;
    info.preview = false;
    ASSERT_EQ(convertWith(options).result, com::S_OK);
    info.preview = true;
    options.output = (quiet.dir / "missing" / "x.pdf").string();
    EXPECT_EQ(convertWith(options).result, com::E_FAIL);
    // Gives a stray open time to write its file before checking that none happened.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(quiet.out));
}
