// Calls into another process: how many late-bound calls, typed calls and object creations a
// second pass through the bus. Starts its own private session bus (dbus-run-session) with a
// temporary activation folder, so it needs nothing installed; prints figures, checks nothing.

#include "../tests/TestClass.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ServiceFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane::com;
using Clock = std::chrono::steady_clock;

namespace {

// Runs body count times with the loop index and prints count over elapsed seconds: 5000 calls in
// 0.5 s print 10000 per second.
template <class F> void Measure(const char* what, int count, F body) {
    auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        body(i);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-40s %8d in %7.3f s  %10.0f per second\n", what, count, seconds, count / seconds);
}

ComPtr<IUnknown> Create() {
    ComPtr<IUnknown> unknown;
    RaiseWithErrorInfo(CoCreateInstance(test::kTestClass, CLSCTX_ALL, &unknown));
    return unknown;
}

int RunOnPrivateBus() {
    // Runs only in the child under dbus-run-session. There XDG_DATA_HOME names the temporary
    // folder, so the files land where that bus looks.
    WriteActivationFiles(test::kTestAppId, {test::kTestClass}, COM_TEST_SERVER);
    // The server start is paid here, before any timing begins.
    auto first = Create(); // starts the server
    auto object = QueryInterface<IDispatch>(first);
    auto typed = QueryInterface<test::ITestObject>(first);
    const std::u16string text(1000, u'x');
    Measure("late-bound Echo (short text)", 5000,
            [&](int) { CallMethod(object.get(), u"Echo", {u"abc"}); });
    Measure("late-bound Echo (1000 characters)", 5000,
            [&](int) { CallMethod(object.get(), u"Echo", {text}); });
    Measure("typed Add by DISPID", 5000, [&](int i) {
        int32_t sum;
        RaiseWithErrorInfo(typed->Add(i, 1, &sum));
    });
    // The returned pointer is dropped at the end of each statement, so every iteration also pays
    // for the release.
    Measure("create + release an object", 1000, [&](int) { Create(); });
    return 0;
}

} // namespace

int main() {
    try {
        // The re-executed child sees the marker and does the measuring; the first process only
        // prepares the folder and the bus.
        if (std::getenv("COM_BENCH_ON_PRIVATE_BUS")) return RunOnPrivateBus();
        auto folder =
            std::filesystem::temp_directory_path() / ("com-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Set before fork so that dbus-run-session and the child it starts both inherit the folder
        // and the marker.
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        setenv("COM_BENCH_ON_PRIVATE_BUS", "1", 1);
        std::string self = std::filesystem::canonical("/proc/self/exe").string();
        pid_t child = fork();
        if (child == 0) {
            execlp("dbus-run-session", "dbus-run-session", "--", self.c_str(), nullptr);
            // Reached only when exec fails. _exit leaves the forked copy without running the
            // parent's cleanup.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::remove_all(folder);
        // A child killed by a signal reports 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "com-bench: %s\n", e.what());
        return 1;
    }
}
