/*
 * Tests the spool round trip: VirtualPrinter writes jobs into a temporary SpoolFolder, and
 * VeskJobManager lists, reads and deletes them. The cases cover page files and properties,
 * unfinished jobs and stray folders being ignored, and oldest-first order. They also check the
 * enumerator's Skip and Reset, deletion, and several threads printing through one printer.
 */
#include "outside/vesk/VeskJobManager.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <thread>

using namespace corvane;
using namespace corvane::vesk;
using corvane::platform::toUtf8;

namespace {

const std::string kPrinter = "{0F6B1A2C-3D4E-4F50-8A9B-C0D1E2F3A4B5}";

// Turns text into page bytes so page files can be compared with readFile.
std::vector<uint8_t> page(const std::string& content) {
    return {content.begin(), content.end()};
}

// Drains the enumerator until Next stops returning S_OK, giving the identifiers in listed order.
std::vector<std::u16string> listed(VeskJobManager& manager, const std::string& printer = kPrinter) {
    std::vector<std::u16string> ids;
    auto e = manager.EnumJobs(platform::toUtf16(printer));
    std::u16string id;
    while (e->Next(id) == com::S_OK)
        ids.push_back(id);
    return ids;
}

// A plain notify object set directly on the printer, with no class lookup; it records identifiers
// in call order.
struct CountingNotify : IVeskNotify {
    std::vector<std::u16string> ids;
    com::HRESULT OnAddedJob(const std::u16string& id) override {
        ids.push_back(id);
        return com::S_OK;
    }
};

} // namespace

TEST(Vesk, SpooledJobIsListedWithItsPagesAndProperties) {
    test::TempDir dir;
    SpoolFolder spool(dir.path());
    VirtualPrinter printer(kPrinter, spool);
    com::ComPtr<CountingNotify> notify(new CountingNotify);
    printer.SetNotify(notify);

    auto job = printer.Start("Report.doc");
    job->AddPage(page("first"));
    job->AddPage(page("second"));
    auto id = job->Finish();
    // Notified exactly once, with the identifier that Finish returned.
    EXPECT_EQ(notify->ids, std::vector<std::u16string>{id});

    VeskJobManager manager(spool);
    // The printer's GUID is matched without regard to case.
    auto ids = listed(manager, "{0f6b1a2c-3d4e-4f50-8a9b-c0d1e2f3a4b5}");
    ASSERT_EQ(ids, std::vector<std::u16string>{id});
    auto info = manager.GetJob(id);
    // Two AddPage calls give TotalPages "2".
    EXPECT_EQ(info->GetJobProperty(u"TotalPages"), u"2");
    EXPECT_EQ(info->GetJobProperty(u"ID"), id);
    EXPECT_EQ(test::readFile(toUtf8(info->GetPageFile(2))), "second");
    // 0 and -1 lie below 1, and 3 lies above the two pages.
    for (int bad : {0, 3, -1})
        EXPECT_THROW(info->GetPageFile(bad), com::ComError) << bad;
    EXPECT_THROW(info->GetJobProperty(u"Colour"), com::ComError);
}

TEST(Vesk, UnfinishedJobsAreNeverListedAndLeaveNothingBehind) {
    test::TempDir dir;
    SpoolFolder spool(dir.path());
    VirtualPrinter printer(kPrinter, spool);
    VeskJobManager manager(spool);
    {
        // The job is destroyed unfinished when the block ends.
        auto job = printer.Start("Half.doc");
        job->AddPage(page("p1"));
        // While the job is being built, its hidden folder is not listed.
        EXPECT_TRUE(listed(manager).empty());
    }
    // The printer folder made by the job's constructor stays, but the destructor removed the
    // building folder inside it.
    EXPECT_TRUE(std::filesystem::is_empty(spool.printerFolder(kPrinter)));
}

TEST(Vesk, FoldersThatAreNoCompleteJobAreNeitherListedNorFound) {
    test::TempDir dir;
    SpoolFolder spool(dir.path());
    VirtualPrinter printer(kPrinter, spool);
    auto job = printer.Start("Real.doc");
    job->AddPage(page("p1"));
    const std::u16string id = job->Finish();
    // What else may lie in a printer's folder: a folder without properties, names of another
    // form, a hidden folder, and a job whose properties file names another identifier (the
    // folder's name decides, so that whatever is listed can be found and deleted).
    const auto folder = spool.printerFolder(kPrinter);
    // The stray folders are: one without properties, one without a dash, one with an empty part
    // before the dash, one with an empty part after it, and a hidden name that does have
    // properties.
    for (const char* name : {"00000000000000000001-{EMPTY}", "nodash", "-{A}", "1-", ".x-{B}"})
        std::filesystem::create_directory(folder / name);
    std::filesystem::create_directory(folder / "00000000000000000002-{MISMATCH}");
    writeProperties(folder / "00000000000000000002-{MISMATCH}" / SpoolFolder::kPropertiesFile,
                    {{"ID", "{OTHER}"}});
    writeProperties(folder / ".x-{B}" / SpoolFolder::kPropertiesFile, {{"ID", "{B}"}});

    VeskJobManager manager(spool);
    // {MISMATCH} is listed first because its stamp is smaller than the real job's clock-based
    // stamp; it appears under its folder's name.
    EXPECT_EQ(listed(manager), (std::vector<std::u16string>{u"{MISMATCH}", id}));
    for (const char* missing : {"{EMPTY}", "{A}", "{B}", "{OTHER}", ""})
        EXPECT_FALSE(spool.findJob(missing)) << missing;
    EXPECT_TRUE(spool.findJob(toUtf8(id)));
    // The ID property reports the folder's identifier, not the one written in the file.
    EXPECT_EQ(manager.GetJob(u"{MISMATCH}")->GetJobProperty(u"ID"), u"{MISMATCH}");
    manager.DeleteJob(u"{MISMATCH}");
    EXPECT_EQ(listed(manager), std::vector<std::u16string>{id});
    // listJobs agrees with the enumerator once {MISMATCH} is deleted.
    EXPECT_EQ(spool.listJobs(kPrinter).size(), 1u);
}

TEST(Vesk, JobsAreListedOldestFirstAndDeletedJobsDisappear) {
    test::TempDir dir;
    SpoolFolder spool(dir.path());
    VirtualPrinter printer(kPrinter, spool);
    // A second printer on the same spool; its job sits in its own folder and must not appear in
    // the first printer's listing.
    VirtualPrinter other("{11111111-2222-3333-4444-555555555555}", spool);
    std::vector<std::u16string> ids;
    for (int i = 0; i < 5; ++i) {
        auto job = printer.Start("doc" + std::to_string(i));
        job->AddPage(page("x"));
        ids.push_back(job->Finish());
    }
    auto foreign = other.Start("other");
    foreign->AddPage(page("y"));
    foreign->Finish();

    VeskJobManager manager(spool);
    // All five jobs are listed in completion order, without the foreign one.
    EXPECT_EQ(listed(manager), ids);

    auto e = manager.EnumJobs(platform::toUtf16(kPrinter));
    // Five ids: Skip(4) reaches the fifth, Next returns it, Skip(1) at the end gives S_FALSE, and
    // Reset starts again at the first.
    EXPECT_EQ(e->Skip(4), com::S_OK);
    std::u16string id;
    EXPECT_EQ(e->Next(id), com::S_OK);
    EXPECT_EQ(id, ids[4]);
    EXPECT_EQ(e->Skip(1), com::S_FALSE);
    e->Reset();
    EXPECT_EQ(e->Next(id), com::S_OK);
    EXPECT_EQ(id, ids[0]);

    manager.DeleteJob(ids[0]);
    EXPECT_EQ(listed(manager), std::vector<std::u16string>(ids.begin() + 1, ids.end()));
    // A deleted job is gone for good: deleting or getting it again throws.
    EXPECT_THROW(manager.DeleteJob(ids[0]), com::ComError);
    EXPECT_THROW(manager.GetJob(ids[0]), com::ComError);
    try {
        manager.GetJob(u"{nope}");
        FAIL();
    } catch (const com::ComError& e) {
        // An unknown identifier is reported as E_INVALIDARG.
        EXPECT_EQ(e.Error(), com::E_INVALIDARG);
    }
}

TEST(Vesk, ConcurrentPrintersProduceCompleteDistinctJobs) {
    test::TempDir dir;
    SpoolFolder spool(dir.path());
    VirtualPrinter printer(kPrinter, spool);
    std::vector<std::thread> threads;
    // Four threads share one printer, each finishing ten three-page jobs, so stamps and folder
    // names are contended.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                auto job = printer.Start("doc");
                for (int p = 0; p < 3; ++p)
                    job->AddPage(page("page"));
                job->Finish();
            }
        });
    for (auto& t : threads)
        t.join();
    VeskJobManager manager(spool);
    auto ids = listed(manager);
    // 40 jobs are listed, each with all 3 pages: none is lost, merged or listed half-written.
    EXPECT_EQ(ids.size(), 40u);
    for (auto& id : ids)
        EXPECT_EQ(manager.GetJob(id)->GetJobProperty(u"TotalPages"), u"3");
}
