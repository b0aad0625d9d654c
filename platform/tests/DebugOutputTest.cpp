/*
 * Checks that outputDebugString writes to standard error only when kDebugOutputVariable holds
 * something other than empty or "0", for both UTF-16 and UTF-8 text.
 */
#include "platform/debug/DebugOutput.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace corvane::platform;

TEST(DebugOutput, WritesOnlyWhenSwitchedOn) {
    const struct {
        const char* value; // nullptr: unset
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        if (c.value)
            setenv(kDebugOutputVariable, c.value, 1);
        else
            unsetenv(kDebugOutputVariable);
        ::testing::internal::CaptureStderr();
        // This text has no newline, yet the expected output has one after it, while "second\n"
        // keeps a single one.
        outputDebugString(u"Exception in Something");
        outputDebugString(std::string_view("second\n"));
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, c.shown ? "Exception in Something\nsecond\n" : "")
            << (c.value ? c.value : "unset");
    }
    unsetenv(kDebugOutputVariable);
}
