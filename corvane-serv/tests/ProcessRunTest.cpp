// The executable's two runs, driven from this process over the session bus: run under
// dbus-run-session. The server is started directly (not by activation), in a temporary
// installation (HostTestSupport.h), and called once its classes answer.

#include "HostTestSupport.h"
#include "corvane-serv/ServerRegistration.h"
#include "corvane-serv/ServiceModule.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "support/Wait.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::serv;
using corvane::serv::testing::ConnectToServer;
using corvane::serv::testing::HostInstallation;
using corvane::serv::testing::WaitForExit;

namespace {

// A datagram socket standing in for systemd's notification socket.
class NotifySocket {
public:
    // Binds a datagram socket at `path` so that the started process, given Variable() in its
    // environment, sends its state notifications here, one datagram each.
    explicit NotifySocket(const std::filesystem::path& path) : path_(path.string()) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copies at most sizeof sun_path - 1 bytes, so the zeroed addr keeps its terminator; a
        // longer path would be cut short.
        path_.copy(addr.sun_path, sizeof addr.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~NotifySocket() { ::close(fd_); }
    // Passed to host.Start as an environment entry so the child process knows where to report.
    std::string Variable() const { return "NOTIFY_SOCKET=" + path_; }

    // Reads notifications until one contains `part`; all read so far, joined by "|".
    bool WaitFor(const std::string& part) {
        const auto until = std::chrono::steady_clock::now() + corvane::test::kWaitGuard;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            // The 100 ms poll timeout lets the loop recheck the kWaitGuard deadline even when
            // nothing arrives.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[512];
            // A datagram longer than the 512-byte buffer is cut to 512 bytes by recv, so a part
            // past that point is not found.
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) continue;
            const std::string message(buffer, static_cast<size_t>(n));
            // Every message read is kept, matching or not, and seen_ grows across calls: a later
            // WaitFor scans only new datagrams, but Seen() reports all of them.
            seen_ += message + "|";
            if (message.find(part) != std::string::npos) return true;
        }
        return false;
    }
    const std::string& Seen() const { return seen_; }

private:
    std::string path_;
    int fd_ = -1;
    std::string seen_;
};

// Checks existence first so readFile is only called on a file that is there; the result is
// whatever WaitUntil reports when the text never appears.
bool WaitForFileText(const std::filesystem::path& file, const std::string& part) {
    return corvane::test::WaitUntil([&] {
        return std::filesystem::exists(file) &&
               corvane::test::readFile(file).find(part) != std::string::npos;
    });
}

} // namespace

// Removes the LocalService value after registering, so the directly started process runs as a
// plain local server. It must serve two client objects and exit with 0 once both are released at
// the end of the inner scope.
TEST(LocalServerRun, ServesCallsAndEndsByItselfAfterItsLastClient) {
    HostInstallation host(true);
    host.ApplyToThisProcess();
    // Registered, but not as a service: no LocalService value.
    ASSERT_EQ(RegisterAppId("corvane-serv"), com::S_OK);
    registry::RegKey appId;
    ASSERT_EQ(appId.Open(registry::HKEY_CLASSES_ROOT, "AppID\\" + kAppId.toString(),
                         registry::KEY_ALL_ACCESS),
              registry::ERROR_SUCCESS);
    ASSERT_EQ(appId.DeleteValue(kLocalServiceValue), registry::ERROR_SUCCESS);

    // Started with no extra environment, so no notification socket is given.
    const pid_t server = host.Start({});
    {
        auto preferences = ConnectToServer(kClsidPreferencesManager);
        ASSERT_TRUE(preferences) << host.StandardError();
        EXPECT_EQ(
            com::CallMethod(preferences.get(), u"GetBSTRAttribute", {u"Printer\\GUID"}).ToString(),
            u"{BBD3CCB6-C626-4985-A741-8738323D2536}");
        // A second client object while the first is held.
        auto another = ConnectToServer(kClsidPreferencesManager);
        ASSERT_TRUE(another);
        EXPECT_EQ(com::CallMethod(another.get(), u"GetInterfaceFile").ToString(), u"skin.xml");
    }
    // Reached only after both client objects have gone out of scope; the server ends without any
    // signal.
    EXPECT_EQ(WaitForExit(server), 0) << host.StandardError();
    // A local server is no service: no life-cycle messages.
    const auto log = host.EventLogFile();
    // Passes if the event log was never written or holds no text containing "Service".
    EXPECT_FALSE(std::filesystem::exists(log) &&
                 corvane::test::readFile(log).find("Service") != std::string::npos)
        << corvane::test::readFile(log);
}

TEST(ServiceRun, ReportsItsStatesServesAndRunsTheStopSequenceOnSigterm) {
    HostInstallation host(true);
    // Registers through the executable, which keeps the LocalService value, unlike the
    // local-server test, so the started process runs as a service.
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    host.ApplyToThisProcess();
    NotifySocket notify(host.Root() / "notify");

    const pid_t service = host.Start({}, {notify.Variable()});
    ASSERT_TRUE(notify.WaitFor("READY=1")) << notify.Seen() << host.StandardError();
    // Two datagrams: "STATUS=Starting" alone, then "READY=1\nSTATUS=Running" carrying two
    // newline-separated assignments, joined by WaitFor with "|".
    EXPECT_EQ(notify.Seen(), "STATUS=Starting|READY=1\nSTATUS=Running|");
    {
        auto preferences = ConnectToServer(kClsidPreferencesManager);
        ASSERT_TRUE(preferences) << host.StandardError();
        EXPECT_EQ(com::CallMethod(preferences.get(), u"GetInterfaceFile").ToString(), u"skin.xml");
        // A failure and its text reach this process.
        try {
            // Expected to throw; reaching the next line means the call was accepted.
            com::CallMethod(preferences.get(), u"AddProfile", {u"not a profile"});
            ADD_FAILURE() << "AddProfile accepted a text that is no XML element";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Error(), com::E_INVALIDARG);
            EXPECT_NE(e.Description().find("The profile is not an XML element"), std::string::npos)
                << e.Description();
        }
    }
    // An unknown control is logged and changes nothing.
    ASSERT_EQ(::kill(service, SIGUSR1), 0);
    ASSERT_TRUE(WaitForFileText(host.EventLogFile(), "Bad service request"));

    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_TRUE(notify.WaitFor("STOPPING=1")) << notify.Seen();
    EXPECT_EQ(WaitForExit(service), 0) << host.StandardError();
    // Read after the process has exited: datagrams already sent stay queued on the socket, so the
    // final status is still found.
    EXPECT_TRUE(notify.WaitFor("STATUS=Stopped")) << notify.Seen();
    // The exact log is started, then the SIGUSR1 request, then stopped, in that order and with
    // nothing else.
    EXPECT_EQ(corvane::test::readFile(host.EventLogFile()), "corvane-serv: Service started\n"
                                                            "corvane-serv: Bad service request\n"
                                                            "corvane-serv: Service stopped\n");
}

// There is no ApplyToThisProcess here, because the test makes no client calls and only signals the
// process.
TEST(ServiceRun, AStopWhileStartingStillEndsCleanly) {
    HostInstallation host(true);
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    NotifySocket notify(host.Root() / "notify");

    const pid_t service = host.Start({}, {notify.Variable()});
    // The handler is in place once the first state is reported.
    ASSERT_TRUE(notify.WaitFor("STATUS=Starting")) << host.StandardError();
    // SIGTERM is sent after STATUS=Starting without waiting for READY=1, so the stop can arrive
    // while the service is still starting.
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(service), 0) << host.StandardError();
    EXPECT_TRUE(WaitForFileText(host.EventLogFile(), "corvane-serv: Service stopped\n"));
}

TEST(ServiceRun, AJobManagerThatCannotStartEndsTheProcessWithAFailure) {
    HostInstallation host(true);
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    // Without preferences.dat the job manager cannot start; host.Run returns the exit status of
    // the process it ran.
    std::filesystem::remove(host.DataFolder() / "preferences.dat");

    // ExitStatusFor(E_FAIL) is 5, as the Switches test in RegistrationTest.cpp expects.
    EXPECT_EQ(host.Run({}), ExitStatusFor(com::E_FAIL));
    const auto log = corvane::test::readFile(host.EventLogFile());
    EXPECT_NE(log.find("corvane-serv: The job manager could not start: "), std::string::npos)
        << log;
    // The failure comes before the started message could be logged.
    EXPECT_EQ(log.find("Service started"), std::string::npos) << log;
}

TEST(ServiceRun, RegisteringAgainStopsAServiceThatACallStarted) {
    HostInstallation host(true);
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    NotifySocket notify(host.Root() / "notify");
    // Started as a call starts it: directly, not by the service manager.
    const pid_t service = host.Start({}, {notify.Variable()});
    ASSERT_TRUE(notify.WaitFor("READY=1")) << host.StandardError();

    // A second -RegServer while the first process runs; the running instance must exit with 0 and
    // log its stop.
    EXPECT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    EXPECT_EQ(WaitForExit(service), 0) << host.StandardError();
    EXPECT_NE(corvane::test::readFile(host.EventLogFile()).find("corvane-serv: Service stopped\n"),
              std::string::npos);
    // The new registration still leaves the unit named after the installed texts.
    EXPECT_TRUE(std::filesystem::exists(host.UnitFolder() / "corvane-serv.service"));
}
