// The service's classes called from another process: this test process hands in meta-jobs
// through CorvaneDocManager over the session bus and prints with the virtual printer, whose
// notification reaches the running corvane-serv through its VeskNotify class. Run under
// dbus-run-session; the service is started directly in a temporary installation
// (HostTestSupport.h). Every wait is bounded; nothing is measured.

#include "HostTestSupport.h"
#include "ServiceFixture.h"
#include "corvane-conv/tests/ConvFixtures.h"
#include "corvane-serv/MetaJobStore.h"
#include "corvane-serv/PreferencesManager.h"
#include "corvane-serv/ServerRegistration.h"
#include "outside/vesk/RemoteNotify.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::serv;
using corvane::serv::testing::HostInstallation;
using corvane::serv::testing::kPrinterGuid;
using corvane::serv::testing::MarkedPages;
using corvane::serv::testing::Marker;
using corvane::serv::testing::MetaJobText;
using corvane::serv::testing::WaitForExit;
namespace fs = std::filesystem;

namespace {

// The guard against a hang in every wait below; nothing is measured against it.
constexpr auto kGuard = std::chrono::seconds(60);

const std::string kG1 = "{5A1B2C3D-4E5F-4061-8273-94A5B6C7D801}";
const std::string kG2 = "{5A1B2C3D-4E5F-4061-8273-94A5B6C7D802}";

bool WaitUntil(const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// An object of one of the service's classes, once the service serves it; empty when it never
// did within the guard.
com::ComPtr<com::IDispatch> Connect(const com::CLSID& clsid) {
    com::ComPtr<com::IDispatch> object;
    WaitUntil([&] {
        com::ComPtr<com::IUnknown> unknown;
        if (com::CoCreateInstance(clsid, com::CLSCTX_LOCAL_SERVER, &unknown) != com::S_OK)
            return false;
        object = com::QueryInterface<com::IDispatch>(unknown);
        return bool(object);
    });
    return object;
}

// The registered service in a temporary installation, this process pointed at its folders, and
// the virtual printer whose notifications go to the service's VeskNotify class.
struct CrossProcessTest : ::testing::Test {
    HostInstallation host{true};
    vesk::VirtualPrinter printer{kPrinterGuid, vesk::SpoolFolder(host.Root() / "spool")};
    pid_t service = 0;

    void SetUp() override {
        ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
        host.ApplyToThisProcess();
        fs::create_directories(host.Root() / "out");
        printer.SetNotify(com::MakeCom<vesk::RemoteVeskNotify>(kClsidVeskNotify));
    }
    void TearDown() override {
        if (service) {
            ::kill(service, SIGTERM);
            WaitForExit(service);
        }
    }

    // Starts the service and waits until its classes answer.
    void StartService() {
        service = host.Start({});
        ASSERT_TRUE(Connect(kClsidCorvaneDocManager)) << host.StandardError();
    }
    void StopService(int signal) {
        ASSERT_EQ(::kill(service, signal), 0);
        WaitForExit(service);
        service = 0;
    }

    std::string Output(const std::string& name) const {
        return (host.Root() / "out" / name).string();
    }
    std::string StoreFile() const { return (host.DataFolder() / "metajobs.xml").string(); }

    void AddMetaJob(const std::string& guid, const std::string& output) {
        auto manager = Connect(kClsidCorvaneDocManager);
        ASSERT_TRUE(manager);
        com::CallMethod(manager.get(), u"AddMetaJob",
                        {platform::toUtf16(guid), MetaJobText(guid, Output(output))});
    }
    std::string Print(const std::vector<std::u16string>& page1, int morePages = 0) {
        auto job = printer.Start("document.doc");
        for (const auto& page : MarkedPages(page1, morePages))
            job->AddPage(page);
        return platform::toUtf8(job->Finish());
    }
    bool JobWaiting(const std::string& id) const { return printer.Spool().findJob(id).has_value(); }
    // Converted: the print job is gone and the PDF is there.
    bool Converted(const std::string& id, const std::string& output) {
        return WaitUntil([&] { return !JobWaiting(id); }) && fs::exists(Output(output)) &&
               fs::file_size(Output(output)) > 0;
    }
    std::vector<std::u16string> Pending() const {
        MetaJobStore store;
        store.Load(StoreFile());
        std::vector<std::u16string> guids;
        for (const auto& job : store.Snapshot())
            guids.push_back(job.guid);
        return guids;
    }
};

} // namespace

TEST_F(CrossProcessTest, AMetaJobThenItsPrintJobBecomeThePdfNamedByTheMetaJob) {
    StartService();
    AddMetaJob(kG1, "first.pdf");
    const std::string id = Print({u"Quarterly report", Marker(kG1)}, 2);
    ASSERT_TRUE(Converted(id, "first.pdf")) << host.StandardError();
    EXPECT_EQ(conv::testing::SavedPdf(Output("first.pdf")).pages().size(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return Pending().empty(); }));
}

TEST_F(CrossProcessTest, APrintJobBeforeItsMetaJobIsDeletedAndTheMetaJobWaitsForTheNextOne) {
    StartService();
    const std::string early = Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !JobWaiting(early); })) << host.StandardError();

    AddMetaJob(kG1, "late.pdf");
    EXPECT_EQ(Pending(), std::vector<std::u16string>{platform::toUtf16(kG1)});
    EXPECT_FALSE(fs::exists(Output("late.pdf")));

    // Another pair goes through meanwhile; the late meta-job waits on.
    AddMetaJob(kG2, "other.pdf");
    const std::string other = Print({Marker(kG2)});
    ASSERT_TRUE(Converted(other, "other.pdf")) << host.StandardError();
    EXPECT_FALSE(fs::exists(Output("late.pdf")));
    EXPECT_EQ(Pending(), std::vector<std::u16string>{platform::toUtf16(kG1)});

    // A print job with its marker pairs with it.
    const std::string again = Print({Marker(kG1)});
    ASSERT_TRUE(Converted(again, "late.pdf")) << host.StandardError();
    EXPECT_TRUE(WaitUntil([&] { return Pending().empty(); }));
}

TEST_F(CrossProcessTest, AMetaJobSurvivesAKillAndAJobPrintedWhileNoServiceRunsWaitsForTheNext) {
    StartService();
    AddMetaJob(kG1, "survivor.pdf");
    StopService(SIGKILL);

    // Nobody takes the notification; the job stays spooled.
    const std::string id = Print({Marker(kG1)}, 1);
    EXPECT_TRUE(com::Failed(vesk::RemoteVeskNotify(kClsidVeskNotify).OnAddedJob(u"{any}")));
    EXPECT_TRUE(JobWaiting(id));
    EXPECT_FALSE(fs::exists(Output("survivor.pdf")));

    // The next run takes the stored meta-job and the waiting print job.
    StartService();
    ASSERT_TRUE(Converted(id, "survivor.pdf")) << host.StandardError();
    EXPECT_EQ(conv::testing::SavedPdf(Output("survivor.pdf")).pages().size(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return Pending().empty(); }));
}

TEST_F(CrossProcessTest, CallsWhileTheServiceStopsAreAcceptedAndKeptOrRefusedWithAnError) {
    StartService();
    auto manager = Connect(kClsidCorvaneDocManager);
    ASSERT_TRUE(manager);
    // A client keeps handing in meta-jobs while the service is told to stop.
    std::vector<std::string> accepted;
    com::HRESULT refusal = com::S_OK;
    std::thread client([&] {
        for (int i = 0; i < 100000 && refusal == com::S_OK; ++i) {
            char guid[40];
            std::snprintf(guid, sizeof guid, "{6B2C3D4E-5F60-4172-8384-%012d}", i);
            try {
                com::CallMethod(manager.get(), u"AddMetaJob",
                                {platform::toUtf16(guid), MetaJobText(guid, Output("x.pdf"))});
                accepted.push_back(guid);
            } catch (const com::ComError& e) {
                refusal = e.Error();
            }
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return Pending().size() >= 5; }));
    ASSERT_EQ(::kill(service, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(service), 0) << host.StandardError();
    service = 0;
    client.join();

    EXPECT_TRUE(com::Failed(refusal));
    // Every meta-job the service accepted is in the store file for its next run, in order. One
    // more may be there: the call in flight when the process ended, whose answer never came.
    const auto pending = Pending();
    ASSERT_GE(pending.size(), accepted.size());
    EXPECT_LE(pending.size(), accepted.size() + 1);
    for (size_t i = 0; i < accepted.size(); ++i)
        EXPECT_EQ(pending[i], platform::toUtf16(accepted[i]));
    // After the stop, an object held from before answers with an error, and nothing serves the
    // classes any more.
    EXPECT_THROW(com::CallMethod(manager.get(), u"AddMetaJob",
                                 {platform::toUtf16(kG1), MetaJobText(kG1, Output("after.pdf"))}),
                 com::ComError);
    com::ComPtr<com::IUnknown> unknown;
    EXPECT_TRUE(com::Failed(
        com::CoCreateInstance(kClsidCorvaneDocManager, com::CLSCTX_LOCAL_SERVER, &unknown)));
}

TEST_F(CrossProcessTest, PreferencesAndThePrinterNameAreServedToOtherProcesses) {
    // The virtual printer as the print system registers it, beside another one.
    const std::pair<const char*, const char*> printers[] = {
        {"Other printer", "{00000000-0000-0000-0000-000000000000}"}, {"Corvane PDF", kPrinterGuid}};
    for (const auto& [name, guid] : printers) {
        registry::RegKey key;
        ASSERT_EQ(key.Create(registry::HKEY_LOCAL_MACHINE,
                             std::string(kPrintersKey) + "\\" + name + "\\PrinterDriverData"),
                  registry::ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("GUID", guid), registry::ERROR_SUCCESS);
    }
    StartService();
    auto preferences = Connect(kClsidPreferencesManager);
    ASSERT_TRUE(preferences);
    EXPECT_EQ(com::CallMethod(preferences.get(), u"GetPrinterName").ToString(), u"Corvane PDF");

    com::CallMethod(preferences.get(), u"AddBSTRAttribute", {u"PDFPreview\\Value", u"1"});
    EXPECT_EQ(
        com::CallMethod(preferences.get(), u"GetBSTRAttribute", {u"PDFPreview\\Value"}).ToString(),
        u"1");
    com::CallMethod(preferences.get(), u"AddBSTRAttribute", {u"PDFPreview\\Value", u"0"});
    // Another object of the class sees the same settings.
    auto another = Connect(kClsidPreferencesManager);
    ASSERT_TRUE(another);
    EXPECT_EQ(
        com::CallMethod(another.get(), u"GetBSTRAttribute", {u"PDFPreview\\Value"}).ToString(),
        u"0");
}
