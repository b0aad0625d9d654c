// A call starts the registered service: each test runs a bus of its own whose activation folder
// is the one registration writes to, so the bus starts corvane-serv from its activation file,
// which carries the installation's folders. (A process connects to one bus for its lifetime, so
// each test runs as a process of its own, outside dbus-run-session.)

#include "platform/com/Activation.h"

#include "HostTestSupport.h"
#include "ServiceFixture.h"
#include "corvane-serv/ServerRegistration.h"
#include "outside/vesk/RemoteNotify.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"
#include "support/Wait.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::serv;
using corvane::serv::testing::HostInstallation;
using corvane::serv::testing::kPrinterGuid;
using corvane::serv::testing::MarkedPages;
using corvane::serv::testing::Marker;
using corvane::serv::testing::MetaJobText;
using corvane::serv::testing::PrivateBus;
using corvane::serv::testing::WaitForExit;
using corvane::test::WaitUntil;
namespace fs = std::filesystem;

namespace {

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

bool LogHas(const HostInstallation& host, const char* text) {
    const auto log = host.EventLogFile();
    return fs::exists(log) && corvane::test::readFile(log).find(text) != std::string::npos;
}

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
    EXPECT_TRUE(WaitUntil([&] { return LogHas(host, "corvane-serv: Service started\n"); }));
    const pid_t service = ProcessOf(host.Executable());
    ASSERT_NE(service, 0);
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return LogHas(host, "corvane-serv: Service stopped\n"); }));
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
}

TEST(Activation, AServiceWhoseBusEndsRunsTheStopSequence) {
    HostInstallation host;
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    auto bus = std::make_unique<PrivateBus>(host);
    ASSERT_TRUE(bus->Ready());
    const pid_t service = host.Start({}, {"DBUS_SESSION_BUS_ADDRESS=" + bus->Address()});
    ASSERT_TRUE(WaitUntil([&] { return LogHas(host, "corvane-serv: Service started\n"); }));

    bus.reset();
    // A failure, reported as one, after an orderly stop rather than a crash.
    const int status = WaitForExit(service);
    EXPECT_GT(status, 0) << host.StandardError();
    EXPECT_TRUE(LogHas(host, "corvane-serv: Service stopped\n"))
        << corvane::test::readFile(host.EventLogFile());
}

TEST(Activation, ANotificationStartsTheStoppedServiceWhichConvertsTheWaitingPair) {
    HostInstallation host;
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    PrivateBus bus(host);
    ASSERT_TRUE(bus.Ready());
    host.ApplyToThisProcess();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);

    // Handing in the meta-job starts the service; it is then stopped with the meta-job stored.
    const std::string guid = "{7C3D4E5F-6071-4283-9495-A6B7C8D9E0F1}";
    const std::string output = (host.Root() / "activated.pdf").string();
    {
        com::ComPtr<com::IDispatch> manager;
        ASSERT_EQ(com::CoCreateInstance(kClsidCorvaneDocManager, com::CLSCTX_ALL, &manager),
                  com::S_OK);
        com::CallMethod(manager.get(), u"AddMetaJob",
                        {platform::toUtf16(guid), MetaJobText(guid, output)});
    }
    pid_t service = ProcessOf(host.Executable());
    ASSERT_NE(service, 0);
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
    ASSERT_TRUE(LogHas(host, "corvane-serv: Service stopped\n"));

    // The printer's notification starts it again, and the pair is converted.
    vesk::VirtualPrinter printer(kPrinterGuid, vesk::SpoolFolder(host.Root() / "spool"));
    printer.SetNotify(com::MakeCom<vesk::RemoteVeskNotify>(kClsidVeskNotify));
    auto job = printer.Start("document.doc");
    for (const auto& page : MarkedPages({Marker(guid)}, 1))
        job->AddPage(page);
    const std::u16string id = job->Finish();
    EXPECT_TRUE(WaitUntil([&] { return !printer.Spool().findJob(platform::toUtf8(id)); }))
        << host.StandardError();
    EXPECT_TRUE(fs::exists(output));
    service = ProcessOf(host.Executable());
    ASSERT_NE(service, 0);
    ::kill(service, SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
}

TEST(Activation, AKilledServiceComesBackOnTheNextCallOfABusThatKnowsOnlyItsActivationFiles) {
    HostInstallation host;
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    // The bus's environment names none of the installation's folders.
    PrivateBus bus(host, PrivateBus::Kind::Bare);
    ASSERT_TRUE(bus.Ready());
    host.ApplyToThisProcess();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    fs::create_directories(host.Root() / "out");
    auto addMetaJob = [&](const std::string& guid, const std::string& name) {
        com::ComPtr<com::IDispatch> manager;
        ASSERT_EQ(com::CoCreateInstance(kClsidCorvaneDocManager, com::CLSCTX_ALL, &manager),
                  com::S_OK);
        com::CallMethod(
            manager.get(), u"AddMetaJob",
            {platform::toUtf16(guid), MetaJobText(guid, (host.Root() / "out" / name).string())});
    };
    const std::string first = "{7C3D4E5F-6071-4283-9495-A6B7C8D9E0F2}";
    addMetaJob(first, "first.pdf");
    ASSERT_TRUE(WaitUntil([&] { return LogHas(host, "corvane-serv: Service started\n"); }));
    const pid_t killed = ProcessOf(host.Executable());
    ASSERT_NE(killed, 0);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
    // What a save cut short by the kill leaves: staging files beside the pending meta-job's PDF
    // and beside the store file.
    const std::string mark = ".new-" + std::to_string(killed) + "-0";
    const auto halfPdf = host.Root() / "out" / (".first.pdf" + mark);
    const auto halfStore = host.DataFolder() / (".metajobs.xml" + mark);
    std::ofstream(halfPdf) << "%PDF-1.";
    std::ofstream(halfStore) << "<MetaJobs>";

    // The next call starts the same installation again, which takes over and says so.
    addMetaJob("{7C3D4E5F-6071-4283-9495-A6B7C8D9E0F3}", "second.pdf");
    const std::string log = corvane::test::readFile(host.EventLogFile());
    EXPECT_NE(log.find("The previous corvane-serv process (process " + std::to_string(killed) +
                       ") ended without stopping"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Removed " + halfPdf.string() + ", left half written"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Removed " + halfStore.string() + ", left half written"), std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(halfPdf));
    EXPECT_FALSE(fs::exists(halfStore));

    // The meta-job handed in before the kill is still there: its print job is converted.
    vesk::VirtualPrinter printer(kPrinterGuid, vesk::SpoolFolder(host.Root() / "spool"));
    printer.SetNotify(com::MakeCom<vesk::RemoteVeskNotify>(kClsidVeskNotify));
    auto job = printer.Start("document.doc");
    for (const auto& page : MarkedPages({Marker(first)}))
        job->AddPage(page);
    const std::u16string id = job->Finish();
    EXPECT_TRUE(WaitUntil([&] { return !printer.Spool().findJob(platform::toUtf8(id)); }));
    EXPECT_TRUE(fs::exists(host.Root() / "out/first.pdf"));

    // A stop in order leaves nothing for the next start to take over.
    const pid_t service = ProcessOf(host.Executable());
    ASSERT_NE(service, 0);
    ::kill(service, SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(host.Executable()) == 0; }));
    EXPECT_EQ(corvane::test::readFile(host.DataFolder() / "corvane-serv.lock"), "");
}
