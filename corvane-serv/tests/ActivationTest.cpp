// A call starts the registered service: this test runs a bus of its own whose activation folder
// is the one registration writes to, so the bus starts corvane-serv from its activation file
// with the installation's environment. (A process connects to one bus for its lifetime, so this
// runs as a program of its own, outside dbus-run-session.)

#include "platform/com/Activation.h"

#include "HostTestSupport.h"
#include "corvane-serv/ServerRegistration.h"
#include "platform/com/Automation.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::serv;
using corvane::serv::testing::HostInstallation;
using corvane::serv::testing::WaitForExit;
namespace fs = std::filesystem;

namespace {

constexpr auto kGuard = std::chrono::seconds(60);

template <class Ready> bool WaitUntil(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The process running `executable`, found by its /proc entry; 0 when there is none.
pid_t ProcessOf(const fs::path& executable) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fs::read_symlink(entry.path() / "exe", ec) == executable) return std::stoi(name);
    }
    return 0;
}

// A session bus of the test's own, started with the installation's environment.
class PrivateBus {
public:
    explicit PrivateBus(const HostInstallation& host) {
        const auto root = host.Root();
        address_ = "unix:path=" + (root / "bus").string();
        // The standard session configuration reads activation files from $XDG_DATA_HOME, which
        // the installation's environment points at the folder registration writes to.
        std::vector<std::string> words = {"dbus-daemon", "--session", "--nofork",
                                          "--address=" + address_};
        auto env = host.Environment();
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
        ready_ = pid_ && WaitUntil([&] { return fs::exists(root / "bus"); });
    }
    ~PrivateBus() {
        if (pid_) {
            ::kill(pid_, SIGTERM);
            WaitForExit(pid_);
        }
    }
    bool Ready() const { return ready_; }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
    std::string address_;
};

} // namespace

TEST(Activation, ACallStartsTheRegisteredServiceWhichStopsOnSigterm) {
    HostInstallation host;
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    PrivateBus bus(host);
    ASSERT_TRUE(bus.Ready());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);

    {
        com::ComPtr<com::IUnknown> unknown;
        ASSERT_EQ(com::CoCreateInstance(kClsidPreferencesManager, com::CLSCTX_ALL, &unknown),
                  com::S_OK);
        ASSERT_EQ(com::OleRun(unknown.get()), com::S_OK);
        auto preferences = com::QueryInterface<com::IDispatch>(unknown);
        ASSERT_TRUE(preferences);
        EXPECT_EQ(com::CallMethod(preferences.get(), u"GetInterfaceFile").ToString(), u"skin.xml");
    }
    // Registered with LocalService, the started process runs as the service.
    const auto log = host.EventLogFile();
    auto logHas = [&](const char* text) {
        return fs::exists(log) && corvane::test::readFile(log).find(text) != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] { return logHas("corvane-serv: Service started\n"); }));
    const pid_t service = ProcessOf(host.Executable());
    ASSERT_NE(service, 0);
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("corvane-serv: Service stopped\n"); }));
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
}

TEST(Activation, AServiceWhoseBusEndsRunsTheStopSequence) {
    HostInstallation host;
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    auto bus = std::make_unique<PrivateBus>(host);
    ASSERT_TRUE(bus->Ready());
    const pid_t service = host.Start({}, {"DBUS_SESSION_BUS_ADDRESS=" + bus->Address()});
    const auto log = host.EventLogFile();
    auto logHas = [&](const char* text) {
        return fs::exists(log) && corvane::test::readFile(log).find(text) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return logHas("corvane-serv: Service started\n"); }));

    bus.reset();
    // A failure, reported as one, after an orderly stop rather than a crash.
    const int status = WaitForExit(service);
    EXPECT_GT(status, 0) << host.StandardError();
    EXPECT_TRUE(logHas("corvane-serv: Service stopped\n")) << corvane::test::readFile(log);
}
