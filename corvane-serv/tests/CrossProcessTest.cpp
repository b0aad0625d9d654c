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
#include "platform/debug/DebugOutput.h"
#include "platform/paths/Paths.h"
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
using corvane::serv::testing::ConnectToServer;
using corvane::serv::testing::HostInstallation;
using corvane::serv::testing::kPrinterGuid;
using corvane::serv::testing::MarkedPages;
using corvane::serv::testing::Marker;
using corvane::serv::testing::MetaJobText;
using corvane::serv::testing::WaitForExit;
using corvane::test::WaitUntil;
namespace fs = std::filesystem;

namespace {

const std::string kG1 = "{5A1B2C3D-4E5F-4061-8273-94A5B6C7D801}";
const std::string kG2 = "{5A1B2C3D-4E5F-4061-8273-94A5B6C7D802}";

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
    void StartService(const std::vector<std::string>& environment = {}) {
        service = host.Start({}, environment);
        ASSERT_TRUE(ConnectToServer(kClsidCorvaneDocManager)) << host.StandardError();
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
        auto manager = ConnectToServer(kClsidCorvaneDocManager);
        ASSERT_TRUE(manager);
        com::CallMethod(manager.get(), u"AddMetaJob",
                        {platform::toUtf16(guid), MetaJobText(guid, Output(output))});
    }
    std::string Print(const std::vector<std::u16string>& page1, int morePages = 0) {
        return PrintRaw(MarkedPages(page1, morePages));
    }
    std::string PrintRaw(const std::vector<std::vector<uint8_t>>& pages) {
        auto job = printer.Start("document.doc");
        for (const auto& page : pages)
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
    auto manager = ConnectToServer(kClsidCorvaneDocManager);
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

TEST_F(CrossProcessTest, TwoGuidsOnOnePagePairWithTheMetaJobAddedFirst) {
    StartService();
    AddMetaJob(kG1, "first.pdf");
    AddMetaJob(kG2, "second.pdf");
    const std::string id = Print({Marker(kG2), Marker(kG1)});
    ASSERT_TRUE(Converted(id, "first.pdf")) << host.StandardError();
    EXPECT_FALSE(fs::exists(Output("second.pdf")));
    EXPECT_EQ(Pending(), std::vector<std::u16string>{platform::toUtf16(kG2)});
}

TEST_F(CrossProcessTest, AStopDuringAConversionKeepsBothAndTheRestartConvertsThem) {
    // The service names each conversion it begins on its debug output (its standard error).
    const std::vector<std::string> debug = {std::string(platform::kDebugOutputVariable) + "=1"};
    StartService(debug);
    AddMetaJob(kG1, "stopped.pdf");
    // Long enough that the stop lands among its pages.
    constexpr int kMorePages = 4000;
    const std::string id = Print({Marker(kG1)}, kMorePages);
    ASSERT_TRUE(WaitUntil([&] {
        return host.StandardError().find("Converting meta-job " + kG1) != std::string::npos;
    })) << host.StandardError();
    StopService(SIGTERM);

    EXPECT_TRUE(JobWaiting(id));
    EXPECT_FALSE(fs::exists(Output("stopped.pdf")));
    EXPECT_EQ(Pending(), std::vector<std::u16string>{platform::toUtf16(kG1)});

    StartService(debug);
    ASSERT_TRUE(Converted(id, "stopped.pdf")) << host.StandardError();
    EXPECT_EQ(conv::testing::SavedPdf(Output("stopped.pdf")).pages().size(), 1u + kMorePages);
    EXPECT_TRUE(WaitUntil([&] { return Pending().empty(); }));
}

TEST_F(CrossProcessTest, WithTheCacheSetPrintedJobsWaitForTheNextStart) {
    StartService();
    auto preferences = ConnectToServer(kClsidPreferencesManager);
    ASSERT_TRUE(preferences);
    // The setting is read when the service starts.
    com::CallMethod(preferences.get(), u"AddBSTRAttribute", {u"DataBase\\Cache", u"1"});
    preferences.reset();
    StopService(SIGTERM);
    StartService();

    AddMetaJob(kG1, "cached.pdf");
    const std::string id = Print({Marker(kG1)});
    // The notification is answered and wakes nobody: nothing happens to the job.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(JobWaiting(id));
    EXPECT_FALSE(fs::exists(Output("cached.pdf")));

    StopService(SIGTERM);
    StartService();
    ASSERT_TRUE(Converted(id, "cached.pdf")) << host.StandardError();
    EXPECT_TRUE(WaitUntil([&] { return Pending().empty(); }));
}

TEST_F(CrossProcessTest, EveryPreferencesManagerMethodAnswersAnotherProcess) {
    // Two printers of the product's GUID (the one listed last is the product's) beside another.
    const std::pair<const char*, const char*> printers[] = {
        {"Corvane PDF", kPrinterGuid},
        {"Other printer", "{00000000-0000-0000-0000-000000000000}"},
        {"Zeta copy", "{bbd3ccb6-c626-4985-a741-8738323d2536}"}};
    const std::string printersKey = kPrintersKey;
    for (const auto& [name, guid] : printers) {
        registry::RegKey key;
        ASSERT_EQ(key.Create(registry::HKEY_LOCAL_MACHINE,
                             printersKey + "\\" + name + "\\PrinterDriverData"),
                  registry::ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("GUID", guid), registry::ERROR_SUCCESS);
    }
    auto dpi = [&](const std::string& printer) {
        registry::RegKey key;
        registry::DWORD x = 0, y = 0;
        if (key.Open(registry::HKEY_LOCAL_MACHINE,
                     printersKey + "\\" + printer + "\\PrinterDriverData") ==
            registry::ERROR_SUCCESS) {
            key.QueryDWORDValue("DpiX", x);
            key.QueryDWORDValue("DpiY", y);
        }
        return std::pair(x, y);
    };
    StartService();
    auto preferences = ConnectToServer(kClsidPreferencesManager);
    ASSERT_TRUE(preferences);
    auto call = [&](const char16_t* method, std::vector<com::Variant> args = {}) {
        return com::CallMethod(preferences.get(), method, std::move(args));
    };
    auto text = [&](const char16_t* method, std::vector<com::Variant> args = {}) {
        return platform::toUtf8(call(method, std::move(args)).ToString());
    };
    // Paths come as the system's texts, joined with backslashes.
    auto native = [&](const char16_t* method) { return platform::nativePath(text(method)); };
    const std::string data = host.DataFolder().string() + "/";

    call(u"AddBSTRAttribute", {u"Remote\\Setting", u"\u00e9t\u00e9 <&>"});
    EXPECT_EQ(text(u"GetBSTRAttribute", {u"remote/setting"}), "\u00e9t\u00e9 <&>");
    EXPECT_EQ(native(u"GetInterfaceDir"), data + "Interface/");
    EXPECT_EQ(text(u"GetInterfaceFile"), "skin.xml");
    EXPECT_EQ(native(u"GetHelpPath"), data + "Help/index.html");
    EXPECT_EQ(native(u"GetDataPath"), data);
    EXPECT_EQ(native(u"GetModulePath"), (host.Root() / "bin").string() + "/");

    EXPECT_NE(text(u"GetProfiles").find("ID=\"3\""), std::string::npos);
    call(u"AddProfile", {u"<Profile ID=\"4\" Caption=\"Remote\"/>"});
    EXPECT_NE(text(u"GetProfiles").find("Caption=\"Remote\""), std::string::npos);
    EXPECT_NE(test::readFile(host.DataFolder() / "profiles.xml").find("Caption=\"Remote\""),
              std::string::npos);
    call(u"ChangeProfiles",
         {u"<Profiles Act=\"5\"><Profile ID=\"5\" Caption=\"Only\"/></Profiles>"});
    const std::string profiles = text(u"GetProfiles");
    EXPECT_NE(profiles.find("Caption=\"Only\""), std::string::npos);
    EXPECT_EQ(profiles.find("Caption=\"Remote\""), std::string::npos);

    call(u"SetFNSettings", {u"<FileNameSettings PathForPDF=\"1\"/>"});
    EXPECT_NE(text(u"GetFNSettings").find("PathForPDF=\"1\""), std::string::npos);

    // The installed colours as 0x00BBGGRR.
    const std::pair<const char16_t*, uint32_t> colours[] = {
        {u"GetDefColor", 0x0080FFFF},       {u"GetRevInsertColor", 0x00FF0000},
        {u"GetRevDeleteColor", 0x000000FF}, {u"GetRevReplaceColor", 0x00008000},
        {u"GetRevFormatColor", 0x00800080}, {u"GetFootnotesColor", 0x00808080}};
    for (const auto& [method, expected] : colours)
        EXPECT_EQ(call(method).ToUI4(), expected) << platform::toUtf8(method);

    EXPECT_EQ(text(u"GetPrinterName"), "Zeta copy");
    call(u"SetPrinterDPI", {com::Variant(uint32_t{600})});
    EXPECT_EQ(dpi("Zeta copy"), std::pair(600u, 600u));
    EXPECT_EQ(dpi("Corvane PDF"), std::pair(0u, 0u));
    EXPECT_EQ(dpi("Other printer"), std::pair(0u, 0u));

    const auto interactive = call(u"GetInteractiveUser").ToUI4();
    EXPECT_TRUE(interactive == 0 || interactive == 1) << interactive;

    // Another object of the class sees the same settings.
    auto another = ConnectToServer(kClsidPreferencesManager);
    ASSERT_TRUE(another);
    EXPECT_EQ(com::CallMethod(another.get(), u"GetBSTRAttribute", {u"Remote\\Setting"}).ToString(),
              u"\u00e9t\u00e9 <&>");
}

TEST_F(CrossProcessTest, BadInputGetsItsErrorAndLeavesTheServiceServing) {
    StartService();
    auto preferences = ConnectToServer(kClsidPreferencesManager);
    auto manager = ConnectToServer(kClsidCorvaneDocManager);
    auto notify = ConnectToServer(kClsidVeskNotify);
    ASSERT_TRUE(preferences && manager && notify);
    struct Case {
        com::IDispatch* object;
        const char16_t* method;
        std::vector<com::Variant> args;
        com::HRESULT expected;
        const char* text; // a part of the error text, when the method gives one
    };
    const Case cases[] = {
        {preferences.get(), u"NoSuchMethod", {}, com::DISP_E_UNKNOWNNAME, ""},
        {manager.get(), u"AddMetaJob", {u"{only one}"}, com::DISP_E_BADPARAMCOUNT, ""},
        {manager.get(), u"AddMetaJob", {u"a", u"b", u"c"}, com::DISP_E_BADPARAMCOUNT, ""},
        {preferences.get(), u"SetPrinterDPI", {u"many"}, com::DISP_E_TYPEMISMATCH, ""},
        {preferences.get(), u"AddProfile", {u""}, com::E_INVALIDARG, "not an XML element"},
        {preferences.get(), u"AddProfile", {u"<Profile"}, com::E_INVALIDARG, "not an XML element"},
        {preferences.get(), u"ChangeProfiles", {u"<broken"}, com::E_INVALIDARG, ""},
        {preferences.get(), u"SetFNSettings", {u"<Other/>"}, com::E_INVALIDARG, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.method));
        try {
            com::CallMethod(c.object, c.method, c.args);
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Error(), c.expected);
            EXPECT_NE(e.Description().find(c.text), std::string::npos) << e.Description();
        }
    }

    // Accepted as they come: empty and huge texts, an unknown job, a meta-job no conversion can
    // read (its failure reaches the event log with the output path it names).
    const std::u16string huge(4 << 20, u'x');
    com::CallMethod(preferences.get(), u"AddBSTRAttribute", {u"Huge\\Value", huge});
    EXPECT_EQ(com::CallMethod(preferences.get(), u"GetBSTRAttribute", {u"Huge\\Value"}).ToString(),
              huge);
    EXPECT_EQ(com::CallMethod(preferences.get(), u"GetBSTRAttribute", {u""}).ToString(), u"");
    com::CallMethod(notify.get(), u"OnAddedJob", {u"{no such job}"});
    com::CallMethod(manager.get(), u"AddMetaJob", {u"", u""});
    const std::string bad = "{BADBADBA-D000-4000-8000-000000000000}";
    com::CallMethod(
        manager.get(), u"AddMetaJob",
        {platform::toUtf16(bad),
         platform::toUtf16("<NoJob><PDF Path=\"" + Output("bad.pdf") + "\"/></NoJob>")});
    const std::string badJob = Print({Marker(bad)});
    // A print job whose pages are no metafiles, and one without a page.
    const std::string damaged = PrintRaw({std::vector<uint8_t>(4096, 0xFF)});
    const std::string empty = PrintRaw({});
    for (const auto& id : {badJob, damaged, empty})
        EXPECT_TRUE(WaitUntil([&] { return !JobWaiting(id); })) << id;
    EXPECT_FALSE(fs::exists(Output("bad.pdf")));
    EXPECT_TRUE(WaitUntil([&] {
        return fs::exists(host.EventLogFile()) &&
               test::readFile(host.EventLogFile()).find("\"" + Output("bad.pdf") + "\" failed") !=
                   std::string::npos;
    }));

    // The service goes on serving: a good pair is converted.
    AddMetaJob(kG1, "good.pdf");
    const std::string id = Print({Marker(kG1)});
    ASSERT_TRUE(Converted(id, "good.pdf")) << host.StandardError();
    // The meta-job with no text is kept in memory only: no conversion could read it.
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(::kill(service, 0), 0);
}

TEST_F(CrossProcessTest, ASecondProcessWaitsForTheFirstToStopAndThenServesAllItsMetaJobs) {
    StartService();
    AddMetaJob(kG1, "first.pdf");
    // Started by hand beside the running service: it must not run a job manager over the same
    // store (it would convert the same jobs and write back an older list of meta-jobs).
    const pid_t second = host.Start({});
    auto logHas = [&](const std::string& text) {
        return fs::exists(host.EventLogFile()) &&
               test::readFile(host.EventLogFile()).find(text) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return logHas("waiting for it to stop"); }))
        << host.StandardError();
    AddMetaJob(kG2, "second.pdf");
    StopService(SIGTERM);

    // The second takes over with both meta-jobs.
    service = second;
    ASSERT_TRUE(ConnectToServer(kClsidCorvaneDocManager)) << host.StandardError();
    EXPECT_EQ(Pending(),
              (std::vector<std::u16string>{platform::toUtf16(kG1), platform::toUtf16(kG2)}));
    const std::string id2 = Print({Marker(kG2)});
    const std::string id1 = Print({Marker(kG1)});
    EXPECT_TRUE(Converted(id2, "second.pdf")) << host.StandardError();
    EXPECT_TRUE(Converted(id1, "first.pdf")) << host.StandardError();
}
