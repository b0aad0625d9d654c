// The job manager in one process: meta-jobs handed in through CorvaneDocManager, print jobs
// spooled by the virtual printer that notifies VeskNotify, the worker pairing and converting
// them with the real builder into real PDF files.

#include "ServiceFixture.h"
#include "corvane-conv/tests/ConvFixtures.h"
#include "corvane-serv/PreferencesManager.h"
#include "outside/pdf/Document.h"
#include "outside/pdf/Records.h"
#include "outside/vesk/VeskJobManager.h"
#include "platform/paths/Paths.h"
#include "platform/service/EventLog.h"
#include "platform/text/Utf16.h"
#include "support/DeviceNode.h"
#include "support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace corvane;
using namespace corvane::serv;
using namespace corvane::serv::testing;
namespace fs = std::filesystem;

namespace {

// Three distinct meta-job GUIDs that differ only in their last digit; tests pair print jobs with
// them through the text that Marker builds from each.
const std::string kG1 = "{11111111-2222-4333-8444-555555555551}";
const std::string kG2 = "{11111111-2222-4333-8444-555555555552}";
const std::string kG3 = "{11111111-2222-4333-8444-555555555553}";

// An output counts as saved only when the file exists and is not empty, so an empty file left
// behind by a failed build does not pass.
bool Saved(const std::string& path) {
    return fs::exists(path) && fs::file_size(path) > 0;
}

// Opens the written PDF with the conversion tests' helper and counts its pages, which is how tests
// see whether a page was kept or left out.
int PdfPages(const std::string& path) {
    return static_cast<int>(conv::testing::SavedPdf(path).pages().size());
}

// Started, Add and Pending act on the service the fixture created last, so after a restart through
// Started they refer to the new service.
struct JobManagerTest : ::testing::Test {
    ServiceFixture fixture;

    // The service stays owned by the fixture; the returned reference is only valid while the
    // fixture lives.
    ServiceState& Started(ServiceOptions options) {
        ServiceState& service = fixture.NewService(std::move(options));
        service.Start();
        return service;
    }
    ServiceState& Started() { return Started(fixture.DefaultOptions()); }

    // Hands in a meta-job as a client would, its text built from the GUID and an output path
    // inside the fixture's output folder.
    com::HRESULT Add(const std::string& guid, const std::string& output) {
        return fixture.DocManager().AddMetaJob(platform::toUtf16(guid),
                                               MetaJobText(guid, fixture.Output(output)));
    }
    // Counts what waits in the running service's in-memory store, not in the store file.
    size_t Pending() { return fixture.Service().Store()->Count(); }
};

} // namespace

TEST_F(JobManagerTest, MetaJobBeforeItsPrintJobIsConvertedAndBothAreRemoved) {
    Started();
    ASSERT_EQ(Add(kG1, "one.pdf"), com::S_OK);
    const std::string id = fixture.Print({u"Report", Marker(kG1)}, 2);
    // JobWaiting turns false once the worker has taken the job off the spooler, converted or not,
    // so the output checks below tell which happened.
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("one.pdf")));
    EXPECT_EQ(PdfPages(fixture.Output("one.pdf")), 3);
    EXPECT_EQ(Pending(), 0u);
    fixture.Service().Stop();
    // A fresh store loaded from the file shows what a restart would see, so the pair must be gone
    // on disk too.
    MetaJobStore stored;
    stored.Load(fixture.StoreFile());
    EXPECT_EQ(stored.Count(), 0u);
}

TEST_F(JobManagerTest, PrintJobBeforeItsMetaJobIsDeletedAndTheMetaJobStaysPending) {
    Started();
    const std::string id = fixture.Print({Marker(kG1)});
    // With no meta-job pending the worker deletes the job instead of keeping it, so the meta-job
    // added afterwards has nothing left to pair with.
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    ASSERT_EQ(Add(kG1, "late.pdf"), com::S_OK);
    EXPECT_EQ(Pending(), 1u);
    EXPECT_FALSE(fs::exists(fixture.Output("late.pdf")));
    // The worker still serves the next pair.
    ASSERT_EQ(Add(kG2, "next.pdf"), com::S_OK);
    const std::string next = fixture.Print({Marker(kG2)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(next); }));
    EXPECT_TRUE(Saved(fixture.Output("next.pdf")));
    // Still one: only the kG2 pair was consumed, and the unpaired kG1 meta-job remains.
    EXPECT_EQ(Pending(), 1u);
}

TEST_F(JobManagerTest, JobsWaitingAtStartAreConvertedWithoutNotification) {
    // A first run takes the meta-jobs and stops; then the pages come while no service runs.
    Started();
    ASSERT_EQ(Add(kG1, "a.pdf"), com::S_OK);
    ASSERT_EQ(Add(kG2, "b.pdf"), com::S_OK);
    fixture.Service().Stop();
    fixture.Unplug();
    fixture.Print({Marker(kG2)});
    fixture.Print({u"unrelated"});
    fixture.Print({Marker(kG1)});
    // These three jobs are spooled while no service runs; the unrelated one carries no marker at
    // all.
    ASSERT_EQ(fixture.WaitingJobs(), 3u);

    ServiceState& service = fixture.NewService(fixture.DefaultOptions());
    fixture.Unplug();
    service.Start();
    // All three must go, the unrelated one included, which the start-up pass deletes because no
    // meta-job names it.
    ASSERT_TRUE(WaitUntil([&] { return fixture.WaitingJobs() == 0; }));
    EXPECT_TRUE(Saved(fixture.Output("a.pdf")));
    EXPECT_TRUE(Saved(fixture.Output("b.pdf")));
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(JobManagerTest, TwoGuidsOnOnePagePairWithTheOneAddedFirst) {
    Started();
    ASSERT_EQ(Add(kG1, "first.pdf"), com::S_OK);
    ASSERT_EQ(Add(kG2, "second.pdf"), com::S_OK);
    // kG2's marker stands first on the page, but kG1 was added first and that order decides the
    // pairing, leaving kG2 pending.
    const std::string id = fixture.Print({Marker(kG2), Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("first.pdf")));
    EXPECT_FALSE(fs::exists(fixture.Output("second.pdf")));
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(fixture.Service().Store()->Snapshot()[0].guid, platform::toUtf16(kG2));
}

TEST_F(JobManagerTest, AMarkerDrawnInPiecesIsStillFound) {
    Started();
    ASSERT_EQ(Add(kG1, "pieces.pdf"), com::S_OK);
    const std::u16string marker = Marker(kG1);
    // The marker is drawn as three strings, characters 0 to 9, 10 to 29 and the rest; pairing
    // still works because the page text is searched as a whole.
    const std::string id =
        fixture.Print({marker.substr(0, 10), marker.substr(10, 20), marker.substr(30)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("pieces.pdf")));
}

TEST_F(JobManagerTest, StorageFoldersAndPreviewComeFromThePreferencesOfTheMoment) {
    ServiceFixture f(
        std::map<std::string, std::string>{{"PDFPreview\\Value", "1"}, {"PDFLib\\StdForms", ""}});
    struct Seen {
        bool preview;
        std::u16string stamps, colors, forms, comments;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    ServiceOptions options = f.DefaultOptions();
    // Records what the builder would get, and converts nothing (a preview would open a viewer).
    options.convert = [&](pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>&,
                          const char16_t*, const conv::IStopThread*,
                          const conv::CPDFConvertInfo* info) {
        // The convert hook runs on the worker thread while the test thread reads seen later, hence
        // the shared lock.
        std::lock_guard guard(lock);
        seen.push_back({info->preview, document->GetStorage(pdf::pdfStorageStamps),
                        document->GetStorage(pdf::pdfStorageColors),
                        document->GetStorage(pdf::pdfStorageForms),
                        document->GetStorage(pdf::pdfStorageComments)});
        return 0L;
    };
    ServiceState& service = f.NewService(std::move(options));
    service.Start();
    // Writes to the same preferences the service reads, which is how the preview switch is turned
    // off between the two conversions.
    PreferencesManager preferences(service);
    for (const char* guid : {kG1.c_str(), kG2.c_str()}) {
        ASSERT_EQ(f.DocManager().AddMetaJob(platform::toUtf16(guid),
                                            MetaJobText(guid, f.Output("p.pdf"))),
                  com::S_OK);
        const std::string id = f.Print({Marker(guid)});
        ASSERT_TRUE(WaitUntil([&] { return !f.JobWaiting(id); }));
        // The switch is read anew for every conversion.
        ASSERT_EQ(preferences.AddBSTRAttribute(u"PDFPreview/Value", u"0"), com::S_OK);
    }
    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 2u);
    const std::string data = service.Paths().DataFolder();
    // Builds the expected storage folder as the data folder plus the name, in the platform's
    // native path form and in UTF-16 like GetStorage.
    auto native = [&](const char* name) {
        return platform::toUtf16(platform::nativePath(data + name));
    };
    EXPECT_TRUE(seen[0].preview);
    // False for the second conversion because the preference was set to 0 after the first one.
    EXPECT_FALSE(seen[1].preview);
    EXPECT_EQ(seen[0].stamps, native("Stamps"));
    EXPECT_EQ(seen[0].colors, native("Colors"));
    // Empty because the fixture's preferences set PDFLib\StdForms to an empty value.
    EXPECT_EQ(seen[0].forms, u"");
    EXPECT_EQ(seen[0].comments, native("Comments"));
    EXPECT_EQ(service.Store()->Count(), 0u);
}

TEST_F(JobManagerTest, StopDuringAConversionLeavesBothAndTheyAreConvertedAfterRestart) {
    // Set from the worker thread once the hook is entered, so Stop below lands in the middle of a
    // conversion.
    std::atomic<bool> converting{false};
    ServiceOptions options = fixture.DefaultOptions();
    // The conversion holds on until the service asks it to stop, then goes on as the builder.
    options.convert = [&](pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>& job,
                          const char16_t* metaJob, const conv::IStopThread* stop,
                          const conv::CPDFConvertInfo* info) {
        converting = true;
        // Blocks until Service().Stop() raises the stop flag, then hands over to the real builder
        // with that flag already set.
        WaitUntil([&] { return stop->stop.load(); });
        return conv::CPDFConvert::Convert(document, job, metaJob, stop, info);
    };
    Started(std::move(options));
    ASSERT_EQ(Add(kG1, "stopped.pdf"), com::S_OK);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return converting.load(); }));
    fixture.Service().Stop();

    // After a stop mid-conversion the print job is still spooled, no output exists and the
    // meta-job is still in the store file, so a later start can redo the pair.
    EXPECT_TRUE(fixture.JobWaiting(id));
    EXPECT_FALSE(fs::exists(fixture.Output("stopped.pdf")));
    MetaJobStore stored;
    stored.Load(fixture.StoreFile());
    ASSERT_EQ(stored.Count(), 1u);
    EXPECT_EQ(stored.Snapshot()[0].guid, platform::toUtf16(kG1));

    // A plain start runs the real builder, which converts the pair left over.
    Started();
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("stopped.pdf")));
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(JobManagerTest, AStopAfterTheSaveStillRemovesThePairSoItIsConvertedOnce) {
    std::atomic<bool> saved{false};
    std::atomic<int> conversions{0};
    ServiceOptions options = fixture.DefaultOptions();
    // The builder finishes, then the stop request arrives before the worker has removed the pair.
    options.convert = [&](pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>& job,
                          const char16_t* metaJob, const conv::IStopThread* stop,
                          const conv::CPDFConvertInfo* info) {
        // Builds the file first, then counts and waits, so the stop arrives after the save but
        // before the worker has removed the pair.
        const long result = conv::CPDFConvert::Convert(document, job, metaJob, stop, info);
        ++conversions;
        saved = true;
        WaitUntil([&] { return stop->stop.load(); });
        return result;
    };
    // Passed by copy, not moved, so the same hook and shared counter serve the restart below.
    Started(options);
    ASSERT_EQ(Add(kG1, "once.pdf"), com::S_OK);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return saved.load(); }));
    fixture.Service().Stop();

    EXPECT_TRUE(Saved(fixture.Output("once.pdf")));
    EXPECT_FALSE(fixture.JobWaiting(id));
    MetaJobStore stored;
    stored.Load(fixture.StoreFile());
    EXPECT_EQ(stored.Count(), 0u);

    // After a restart nothing is left to convert again.
    Started(options);
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id) && Pending() == 0; }));
    fixture.Service().Stop();
    // Exactly one build across both runs shows the pair was removed despite the stop and was not
    // converted a second time.
    EXPECT_EQ(conversions.load(), 1);
}

TEST_F(JobManagerTest, CacheSuppressesNotificationsAndTheJobWaitsForTheNextStart) {
    // Its preferences turn the cache on; the test's own fixture is the case with the cache off.
    ServiceFixture cached(std::map<std::string, std::string>{{"DataBase\\Cache", "1"}});
    // A worker that cannot reach the print engine sits in its restart pause and takes no
    // wake-up, so what a notification does can be read at once.
    for (bool cache : {true, false}) {
        ServiceFixture& f = cache ? cached : fixture;
        ServiceOptions options = f.DefaultOptions();
        // An empty interface makes the worker fail once at start, and the ten-minute restart pause
        // then keeps it idle for the rest of the round.
        options.jobManager = [] { return com::ComPtr<vesk::IVeskJobManager>(); };
        options.restartPause = std::chrono::minutes(10);
        ServiceState& service = f.NewService(std::move(options));
        service.Start();
        // Waits for that first failure, so the worker is surely in its pause before suppression
        // and wake-ups are read.
        ASSERT_TRUE(WaitUntil([&] { return service.Worker()->Failures() == 1; }));
        EXPECT_EQ(service.NotificationsSuppressed(), cache);
        f.Print({u"any"});
        // With the cache on the print notification queues no wake-up; with it off exactly one is
        // queued.
        EXPECT_EQ(service.Worker()->PendingWakeUps(), cache ? 0 : 1) << cache;
        service.Stop();
        EXPECT_TRUE(f.log.Contains("Can\xE2\x80\x99t get Vesk JobManager interface"));
    }

    // With the print engine there, the cached job is taken at the next start.
    ServiceState& service = cached.NewService(cached.DefaultOptions());
    service.Start();
    ASSERT_EQ(cached.DocManager().AddMetaJob(platform::toUtf16(kG3),
                                             MetaJobText(kG3, cached.Output("cached.pdf"))),
              com::S_OK);
    const std::string id = cached.Print({Marker(kG3)});
    // Right after printing the job still waits and no wake-up was queued, since notifications are
    // suppressed while caching.
    EXPECT_TRUE(cached.JobWaiting(id));
    EXPECT_EQ(service.Worker()->PendingWakeUps(), 0);
    service.Stop();
    // A further start of the cached service finds the job on its start-up pass and pairs it with
    // the stored kG3 meta-job.
    cached.NewService(cached.DefaultOptions()).Start();
    ASSERT_TRUE(WaitUntil([&] { return !cached.JobWaiting(id); }));
    EXPECT_TRUE(Saved(cached.Output("cached.pdf")));
}

TEST_F(JobManagerTest, MetaJobSurvivesAKillAfterAddMetaJob) {
    Started();
    ASSERT_EQ(Add(kG1, "survivor.pdf"), com::S_OK);
    // What the file held the moment AddMetaJob returned is all that a killed service leaves.
    const std::string atKill = test::readFile(fixture.StoreFile());
    struct stat info {};
    ASSERT_EQ(::stat(fixture.StoreFile().c_str(), &info), 0);
    // Only the owner may read or write the store file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    fixture.Service().Stop();
    // The store file is replaced by the bytes read above, so nothing Stop wrote plays a part in
    // the restart.
    fs::remove(fixture.StoreFile());
    {
        std::FILE* out = std::fopen(fixture.StoreFile().c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(atKill.data(), 1, atKill.size(), out);
        std::fclose(out);
    }

    Started();
    // Loaded from that snapshot alone, the meta-job is pending again and pairs with a new print
    // job.
    EXPECT_EQ(Pending(), 1u);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("survivor.pdf")));
}

TEST_F(JobManagerTest, AddMetaJobIsRefusedUnlessTheServiceIsReady) {
    ServiceState& service = fixture.NewService(fixture.DefaultOptions());
    EXPECT_EQ(Add(kG1, "x.pdf"), com::E_FAIL);
    service.Start();
    EXPECT_TRUE(service.Ready());
    EXPECT_EQ(Add(kG1, "x.pdf"), com::S_OK);
    service.Stop();
    EXPECT_FALSE(service.Ready());
    EXPECT_EQ(Add(kG2, "y.pdf"), com::E_FAIL);
    MetaJobStore stored;
    stored.Load(fixture.StoreFile());
    // Only the kG1 meta-job added while ready was stored; the kG2 one refused after Stop never
    // reached the file.
    EXPECT_EQ(stored.Count(), 1u);
    // A notification to a stopped service is answered and does nothing.
    VeskNotify notify(service);
    EXPECT_EQ(notify.OnAddedJob(u"whatever"), com::S_OK);
}

TEST_F(JobManagerTest, BadInputLeavesTheWorkerServing) {
    Started();
    // Unknown GUID, no text, zero pages, a first page that is no metafile: each job is deleted
    // and the pending meta-job stays.
    ASSERT_EQ(Add(kG1, "good.pdf"), com::S_OK);
    // An unknown GUID in a marker, a print with no strings, a raw job with no pages, a raw page of
    // plain text, and a page of 4096 bytes of 0xFF.
    const std::vector<std::string> ids = {
        fixture.Print({Marker("{99999999-9999-4999-8999-999999999999}")}),
        fixture.Print({}),
        fixture.PrintRaw({}),
        fixture.PrintRaw({{'n', 'o', 't', ' ', 'E', 'M', 'F'}}),
        fixture.PrintRaw({std::vector<uint8_t>(4096, 0xFF)}),
    };
    for (const auto& id : ids)
        ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); })) << id;
    // None of these jobs consumed the kG1 meta-job.
    EXPECT_EQ(Pending(), 1u);

    // Empty and huge arguments are stored as they come; a meta-job the builder cannot read
    // fails, is reported with its output path, and goes.
    EXPECT_EQ(fixture.DocManager().AddMetaJob(u"", u""), com::S_OK);
    const std::string bad = "{BADBADBA-D000-4000-8000-000000000000}";
    // The root element is not Job, so the builder cannot read it; the path is still in the text so
    // the failure log can name it.
    EXPECT_EQ(
        fixture.DocManager().AddMetaJob(
            platform::toUtf16(bad), platform::toUtf16("<NoJob GUID=\"" + bad + "\"><PDF Path=\"" +
                                                      fixture.Output("bad.pdf") + "\"/></NoJob>")),
        com::S_OK);
    std::u16string huge = MetaJobText(kG2, fixture.Output("huge.pdf"));
    // Adding 6, the length of "<Meta>", places 8 MiB of spaces inside a Links element right after
    // the opening Meta tag.
    huge.insert(huge.find(u"<Meta>") + 6,
                u"<Links>" + std::u16string(8 * 1024 * 1024, u' ') + u"</Links>");
    EXPECT_EQ(fixture.DocManager().AddMetaJob(platform::toUtf16(kG2), huge), com::S_OK);

    const std::string badJob = fixture.Print({Marker(bad)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(badJob); }));
    EXPECT_FALSE(fs::exists(fixture.Output("bad.pdf")));
    EXPECT_TRUE(fixture.log.Contains("\"" + fixture.Output("bad.pdf") + "\" failed"));

    // A damaged later page is left out; the pair is still converted.
    std::vector<std::vector<uint8_t>> pages = {
        conv::testing::makePage(612, 792, {{72, 72, Marker(kG1)}}), std::vector<uint8_t>(100, 0),
        conv::testing::makePage(612, 792, {{72, 72, u"last"}})};
    // Three pages: kG1's marker on the first, 100 zero bytes as the second, and the text "last" on
    // the third.
    const std::string damaged = fixture.PrintRaw(pages);
    const std::string hugeJob = fixture.Print({Marker(kG2)});
    // Waits for both the damaged job, which pairs with kG1 from the start of the test, and the
    // huge one.
    ASSERT_TRUE(WaitUntil([&] { return fixture.WaitingJobs() == 0; }));
    EXPECT_TRUE(Saved(fixture.Output("good.pdf")));
    // Three pages printed, the 100-byte page dropped, two left in good.pdf.
    EXPECT_EQ(PdfPages(fixture.Output("good.pdf")), 2);
    EXPECT_TRUE(Saved(fixture.Output("huge.pdf")));
    // Only the meta-job with the empty GUID is left: it never claims a page.
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(fixture.Service().Store()->Snapshot()[0].guid, u"");
    // None of the bad input ended the worker on an error.
    EXPECT_EQ(fixture.Service().Worker()->Failures(), 0);
}

TEST_F(JobManagerTest, AWorkerEndedByAnErrorIsReportedAndStartedAgain) {
    std::atomic<int> calls{0};
    ServiceOptions options = fixture.DefaultOptions();
    // Kept so that every call after the first reaches the real print engine.
    auto real = options.jobManager;
    options.jobManager = [&, real]() -> com::ComPtr<vesk::IVeskJobManager> {
        // The post-increment makes only the first call throw; the worker reports it, starts again
        // and then gets the real interface.
        if (calls++ == 0) throw std::runtime_error("the print engine is not running");
        return real();
    };
    Started(std::move(options));
    ASSERT_EQ(Add(kG1, "again.pdf"), com::S_OK);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("again.pdf")));
    EXPECT_EQ(fixture.Service().Worker()->Failures(), 1);
    EXPECT_TRUE(
        fixture.log.Contains("The conversion worker ended on an error: Can\xE2\x80\x99t get "
                             "Vesk JobManager interface"));
    EXPECT_TRUE(fixture.log.Contains("starts again"));
}

TEST_F(JobManagerTest, AFailedConversionReachesTheEventLogWithItsOutputPath) {
    const std::string logFile = fixture.Path("events.log").string();
    // Points the event log at a file in the fixture folder for the life of this test, so the entry
    // can be read back.
    test::ScopedEnv events(service::kEventLogFileVariable, logFile);
    const service::EventLog eventLog("corvane-serv", false);
    ServiceOptions options = fixture.DefaultOptions();
    options.log = ToEventLog(eventLog);
    Started(std::move(options));
    const std::u16string notAMetaJob =
        platform::toUtf16("<Other><PDF Path=\"" + fixture.Output("lost.pdf") + "\"/></Other>");
    ASSERT_EQ(fixture.DocManager().AddMetaJob(platform::toUtf16(kG1), notAMetaJob), com::S_OK);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    // Stopped before reading, so the entry is in the file when it is read.
    fixture.Service().Stop();
    const std::string logged = test::readFile(logFile);
    EXPECT_NE(logged.find("corvane-serv: The conversion of meta-job " + kG1 + " to \"" +
                          fixture.Output("lost.pdf") + "\" failed"),
              std::string::npos)
        << logged;
}

TEST_F(JobManagerTest, AnOutputThatIsNoFileFailsWithItsReasonAndNothingIsReplaced) {
    Started();
    // Output with an empty name gives the output folder itself.
    const fs::path out = fs::path(fixture.Output(""));
    fs::create_directories(out / "folder.pdf");
    // Opening a FIFO for writing blocks until a reader appears, so a worker that tried to write
    // here would hang and the wait below would time out.
    ASSERT_EQ(mkfifo((out / "pipe.pdf").c_str(), 0600), 0); // no reader: must not be opened
    fs::create_directories(out / "real");
    // The link points at a folder, so the reason expected for it below is the folder's.
    fs::create_symlink(out / "real", out / "link.pdf");
    struct Target {
        std::string guid;
        fs::path path;
        fs::file_type kind; // what stands there before and after
        const char* reason;
    };
    std::vector<Target> targets = {
        {kG1, out / "folder.pdf", fs::file_type::directory, "is a folder"},
        {kG2, out / "pipe.pdf", fs::file_type::fifo, "is a pipe"},
        {kG3, out / "link.pdf", fs::file_type::symlink, "is a folder"},
    };
    // SafeCharacterDevice may give an empty path, and then the device case is skipped.
    if (const fs::path device = test::SafeCharacterDevice(out, "null", 3); !device.empty())
        targets.push_back({"{11111111-2222-4333-8444-555555555554}", device,
                           fs::file_type::character, "is a device"});
    for (const Target& t : targets) {
        SCOPED_TRACE(t.path.string());
        ASSERT_EQ(fixture.DocManager().AddMetaJob(platform::toUtf16(t.guid),
                                                  MetaJobText(t.guid, t.path.string())),
                  com::S_OK);
        const std::string id = fixture.Print({Marker(t.guid)});
        ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
        // symlink_status does not follow links, so this checks that the link itself, not its
        // target, is unchanged.
        EXPECT_EQ(fs::symlink_status(t.path).type(), t.kind);
        EXPECT_TRUE(fixture.log.Contains("The conversion of meta-job " + t.guid + " to \"" +
                                         t.path.string() + "\" failed: "));
        EXPECT_TRUE(fixture.log.Contains(t.reason));
    }
    // A failed conversion is done with like any other; the worker goes on converting.
    EXPECT_EQ(Pending(), 0u);
    // Nothing was written into the folder, nor through the link into real.
    EXPECT_TRUE(fs::is_empty(out / "folder.pdf"));
    EXPECT_TRUE(fs::is_empty(out / "real"));
    ASSERT_EQ(Add(kG1, "after.pdf"), com::S_OK);
    const std::string id = fixture.Print({Marker(kG1)});
    ASSERT_TRUE(WaitUntil([&] { return !fixture.JobWaiting(id); }));
    EXPECT_TRUE(Saved(fixture.Output("after.pdf")));
    // Still zero: a failed conversion is logged, not an error that ends the worker.
    EXPECT_EQ(fixture.Service().Worker()->Failures(), 0);
}

TEST(Thread, RunTwiceAndStop) {
    struct Waiter : Thread {
        // Returns 7 when WaitForStop sees a stop within five minutes and 0 on a timeout, so the
        // exit code tells which happened.
        int Execute() override { return WaitForStop(std::chrono::minutes(5)) ? 7 : 0; }
        // Joining in the destructor keeps the thread from outliving the object it runs on.
        ~Waiter() override { Join(); }
    } thread;
    // A thread never run has nothing to stop, so Stop returns false.
    EXPECT_FALSE(thread.Stop(true));
    thread.Run();
    try {
        thread.Run();
        FAIL() << "a running thread was run again";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Thread :: Run() :: The thread is already running");
    }
    // Stop(true) returns true for a running thread, and the thread is no longer running when it
    // returns.
    EXPECT_TRUE(thread.Stop(true));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 7);
    // It can run again once ended, and a stop right after the start is not lost.
    thread.Run();
    thread.Stop(true);
    // Exit code 7, not 0, shows Execute saw the stop issued straight after Run instead of timing
    // out.
    EXPECT_EQ(thread.ExitCode(), 7);
}

TEST(Thread, ASuspendedThreadTakesNoWorkUntilResumedAndStillStops) {
    struct Taker : Thread {
        int available = 0; // guarded by the thread's lock
        std::atomic<int> taken{0};
        void Give() {
            // Signal runs the change under the thread's lock and wakes the waiting Execute.
            Signal([&] { ++available; });
        }
        int Available() {
            int n = 0;
            // Read through Signal as well, so the value is taken under the same lock.
            Signal([&] { n = available; });
            return n;
        }
        int Execute() override {
            // The predicate holds only when a unit is there and takes it in the same step; a taken
            // unit counts one, and a stop ends the loop.
            while (!WaitForStopOr([&] { return available > 0 && available-- > 0; }))
                ++taken;
            return 0;
        }
        ~Taker() override { Join(); }
    } thread;
    thread.Run();
    thread.Give();
    ASSERT_TRUE(WaitUntil([&] { return thread.taken == 1; }));

    thread.Suspend();
    EXPECT_TRUE(thread.IsSuspended());
    thread.Give();
    thread.Give();
    EXPECT_EQ(thread.Available(), 2); // nothing can be taken while suspended
    EXPECT_EQ(thread.taken, 1);
    thread.Resume();
    // Resume lets both units queued during the suspension be taken, bringing the count to 3.
    ASSERT_TRUE(WaitUntil([&] { return thread.taken == 3; }));
    EXPECT_EQ(thread.Available(), 0);

    thread.Suspend();
    // Stop still succeeds on a suspended thread.
    EXPECT_TRUE(thread.Stop(true));
    EXPECT_FALSE(thread.IsRunning());
}
