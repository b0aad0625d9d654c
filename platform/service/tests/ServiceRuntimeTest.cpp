/*
 * Tests the service runtime against real system facilities: reportServiceStatus writes to a
 * datagram socket the test binds itself, EventLog is pointed at a temporary log file while stderr
 * is captured, and ControlHandlerThread is fed real signals sent to the test process. Controls
 * collects what the handler delivers so that the test thread can wait for it.
 */
#include "platform/service/ControlHandler.h"
#include "platform/service/EventLog.h"
#include "platform/service/ServiceStatus.h"
#include "support/TempDir.h"

#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvane::service;
using corvane::test::readFile;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

TEST(ServiceStatus, EachStateReachesTheNotificationSocket) {
    TempDir dir;
    const auto path = (dir / "notify").string();
    // A datagram socket keeps each status message whole, so each recv returns exactly one report.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zero-filled, so a path shorter than sun_path stays NUL-terminated after the
    // copy.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Set after binding, so each report below goes to this socket.
    ScopedEnv notify("NOTIFY_SOCKET", path);

    const struct {
        DWORD state;
        const char* message;
    } cases[] = {
        {SERVICE_START_PENDING, "STATUS=Starting"},
        {SERVICE_RUNNING, "READY=1\nSTATUS=Running"},
        {SERVICE_STOP_PENDING, "STOPPING=1\nSTATUS=Stopping"},
        {SERVICE_STOPPED, "STATUS=Stopped"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(reportServiceStatus(c.state));
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.message);
    }
    // A value that is none of the four states is refused.
    EXPECT_FALSE(reportServiceStatus(99));
    ::close(fd);
}

TEST(ServiceStatus, OutsideSystemdNothingIsSent) {
    // An empty NOTIFY_SOCKET counts as running outside systemd.
    ScopedEnv notify("NOTIFY_SOCKET", "");
    EXPECT_FALSE(reportServiceStatus(SERVICE_RUNNING));
}

TEST(EventLog, MessagesGoToTheConsoleAndTheLogFile) {
    TempDir dir;
    ScopedEnv file(kEventLogFileVariable, (dir / "events.log").string());
    EventLog log("corvane-serv", true);
    ::testing::internal::CaptureStderr();
    log.Report(EVENTLOG_INFORMATION_TYPE, "Service started");
    log.Report(EVENTLOG_ERROR_TYPE, "Conversion failed: /tmp/a b.pdf");
    const auto console = ::testing::internal::GetCapturedStderr();
    // find rather than equality, since captured stderr may hold other text; the file must hold
    // exactly the two lines.
    EXPECT_NE(console.find("corvane-serv: Service started\n"), std::string::npos) << console;
    EXPECT_EQ(readFile(dir / "events.log"),
              "corvane-serv: Service started\ncorvane-serv: Conversion failed: /tmp/a b.pdf\n");
}

namespace {

// Collects the controls the handler thread delivers.
struct Controls {
    // Guards seen and thread, which the handler thread writes and the test thread reads.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<DWORD> seen;
    std::thread::id thread;

    void Add(DWORD control) {
        std::lock_guard lock(mutex);
        seen.push_back(control);
        // Records the delivering thread so the test can tell it is not the test's own.
        thread = std::this_thread::get_id();
        arrived.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        // A guard against a hang, not a measurement: the signal arrives at once.
        return arrived.wait_for(lock, std::chrono::seconds(30),
                                [&] { return seen.size() >= count; });
    }
};

} // namespace

TEST(ControlHandler, SignalsArriveAsControlsOnTheHandlersThread) {
    Controls controls;
    {
        ControlHandlerThread handler([&](DWORD control) { controls.Add(control); });
        // Each signal is waited for before the next is sent, which fixes the order in seen.
        ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
        ASSERT_TRUE(controls.WaitFor(1));
        ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
        ASSERT_TRUE(controls.WaitFor(2));
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        ASSERT_TRUE(controls.WaitFor(3));
    }
    // SIGUSR1, SIGHUP and SIGTERM arrive as these three controls in order; the block above has
    // already destroyed the handler.
    EXPECT_EQ(controls.seen,
              (std::vector<DWORD>{128, SERVICE_CONTROL_INTERROGATE, SERVICE_CONTROL_STOP}));
    EXPECT_NE(controls.thread, std::this_thread::get_id());
}

TEST(ControlHandler, TheHandlerMayEndItsOwnThread) {
    Controls controls;
    // A handler with no callback can be built; replacing it below destroys it before any signal is
    // sent.
    auto handler = std::make_unique<ControlHandlerThread>(nullptr);
    handler = std::make_unique<ControlHandlerThread>([&](DWORD control) {
        // The callback destroys the object that owns its thread, from that thread, before
        // recording the control; the test passes only if that neither hangs nor crashes.
        handler.reset();
        controls.Add(control);
    });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(controls.WaitFor(1));
    EXPECT_EQ(controls.seen, std::vector<DWORD>{SERVICE_CONTROL_STOP});
}
