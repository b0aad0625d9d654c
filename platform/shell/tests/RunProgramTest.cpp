/*
 * Tests runProgram and findOnPath. Arguments with spaces, quotes and dollar signs must arrive
 * unchanged, and standard error is kept after standard output. The environment, working folder and
 * output limit must apply. Missing programs must report not started, and a program past its
 * timeout must be ended.
 */
#include "platform/shell/RunProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace corvane::platform {
namespace {

// Every test gets a 60-second limit unless it names one.
RunOptions options(std::chrono::milliseconds timeout = std::chrono::milliseconds(60000))
{
    RunOptions o;
    o.timeout = timeout;
    return o;
}

TEST(RunProgramTest, ArgumentsArriveIntactAndOutputIsKept)
{
    // "sh" fills $0, so printf sees exactly the four arguments; the empty one shows as the bare
    // separator in "||".
    const RunResult r = runProgram({"sh", "-c", "printf '%s|' \"$@\"; echo err >&2; exit 3", "sh",
                                    "a b", "$HOME", "'q'", ""});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.output, "a b|$HOME|'q'||err\n");
    RunOptions o = options();
    o.environment = {"CORVANE_RUN_TEST=7"};
    o.workingFolder = "/";
    // With a limit of 10 bytes, the 100000 bytes from /dev/zero come back as exactly 10.
    o.outputLimit = 10;
    EXPECT_EQ(runProgram({"sh", "-c", "printf %s \"$CORVANE_RUN_TEST\"; pwd"}, o).output, "7/\n");
    EXPECT_EQ(runProgram({"head", "-c", "100000", "/dev/zero"}, o).output.size(), 10u);
}

TEST(RunProgramTest, MissingProgramsDoNotStart)
{
    EXPECT_FALSE(runProgram({"no-such-program-anywhere"}).started);
    EXPECT_FALSE(runProgram({}).started);
    EXPECT_EQ(findOnPath("no-such-program-anywhere"), "");
    EXPECT_NE(findOnPath("sh"), "");
}

TEST(RunProgramTest, AProgramPastItsTimeIsEndedWithItsHelpers)
{
    const std::string marker =
        (std::filesystem::temp_directory_path() / ("run-test-" + std::to_string(::getpid()))).string();
    const auto start = std::chrono::steady_clock::now();
    // A helper in the background that would write the marker after the limit.
    const RunResult r = runProgram({"sh", "-c", "(sleep 1; touch '" + marker + "') & sleep 30"},
                                   options(std::chrono::milliseconds(300)));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    // The timed-out call must return well before the 30-second sleep would end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Waits past the helper's one-second delay; the marker's absence shows the helper was ended
    // together with sh.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
}

} // namespace
} // namespace corvane::platform
