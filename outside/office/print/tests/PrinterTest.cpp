/*
 * Exercises Printer and PrintJob against a printer registered in a temporary registry and spool
 * folder. A COM class registered in-process receives the notice of finished jobs. Notified records
 * each job id passed to its OnAddedJob method, so the tests can check that a notice comes only
 * from finish(), and only once per job.
 */
#include "outside/office/print/Printer.h"

#include <gtest/gtest.h>

#include "outside/vesk/SpoolFolder.h"
#include "platform/com/Activation.h"
#include "platform/com/Dispatch.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/emf/Player.h"
#include "support/TempDir.h"

namespace corvane::office::print {
namespace {

constexpr com::CLSID kNotifyClass = com::GuidOf("{4B7E2A10-9C3D-4E5F-8A1B-2C3D4E5F6A7B}");
const std::string kGuid = "{A1B2C3D4-E5F6-4789-8ABC-DEF012345678}";

class INotified : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{5C8F3B21-AD4E-4F60-9B2C-3D4E5F6A7B8C}");
    using Base = com::IDispatch;
};

class Notified : public com::DispatchObject<Notified, INotified> {
public:
    // Holds a reference to the fixture's vector, so the object must not outlive the fixture.
    explicit Notified(std::vector<std::u16string>& ids) : ids_(ids) {}
    static std::span<const com::DispatchMember<Notified>> Members()
    {
        // Dispatch id 1, named OnAddedJob, is a method taking one argument; the string it receives
        // is appended to ids_.
        static const com::DispatchMember<Notified> members[] = {
            {1, u"OnAddedJob", com::DISPATCH_METHOD, 1,
             [](Notified& self, com::DispatchArgs& a, com::Variant&) {
                 self.ids_.push_back(a.Str(0));
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    std::vector<std::u16string>& ids_;
};

struct PrinterTest : ::testing::Test {
    // Members are built in declaration order, so dir exists before the two environment settings
    // point the registry and spool folders inside it.
    test::TempDir dir;
    test::ScopedEnv registry{"CORVANE_REGISTRY_DIR", (dir / "registry").string()};
    test::ScopedEnv spool{"VESK_SPOOL_DIR", (dir / "spool").string()};
    std::vector<std::u16string> notified;

    void SetUp() override
    {
        // Registered under the ProgID test.Notified, the same text as the entry's notifyClass, so
        // the Printer constructor resolves it through CLSIDFromProgID.
        com::RegisterInprocClass(kNotifyClass, u"test.Notified",
                                 [this] { return com::ComPtr<com::IUnknown>(new Notified(notified)); });
        ASSERT_TRUE(vesk::registerPrinter(
            {.name = "Paper Printer", .guid = kGuid, .dpiX = 300, .dpiY = 300, .notifyClass = "test.Notified"}));
    }
    void TearDown() override { com::RevokeInprocClass(kNotifyClass); }
};

TEST_F(PrinterTest, PrintedPagesAreSpooledAndTheServiceIsTold)
{
    // This is found through byName's port-stripped second candidate, even though its case differs
    // from the registered name.
    const Printer printer = Printer::byName(u"paper printer on Ne01:");
    EXPECT_EQ(printer.dpi(), 300);
    PrintJob job = printer.start(u"Microsoft Word - report.docx");
    for (const char16_t* text : {u"$#{marker}#$ first page", u"second page"}) {
        PageCanvas page = printer.newPage(612, 792);
        // White 1-point text leaves the page blank to the eye but still records the text, which is
        // read back below.
        page.text(72, 72, text, {.face = u"Arial", .size = 1}, 0xFFFFFF);
        job.addPage(page);
    }
    // addPage neither spools nor notifies anything; only finish() does.
    EXPECT_TRUE(notified.empty());
    const std::u16string id = job.finish();
    ASSERT_EQ(notified, std::vector<std::u16string>{id});

    const auto jobs = vesk::SpoolFolder::Default().listJobs(kGuid);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].properties.at("TotalPages"), "2");
    EXPECT_EQ(jobs[0].properties.at("Document"), "Microsoft Word - report.docx");
    const auto first = emf::Metafile::fromFile((jobs[0].folder / vesk::SpoolFolder::pageFileName(1)).string());
    // The first page file holds the first page's text, and its recorded page size keeps the
    // 612-point width.
    EXPECT_NE(emf::pageText(first).find(u"$#{marker}#$"), std::u16string::npos);
    EXPECT_EQ(emf::pageSize(first.header()).width, 612);
}

TEST_F(PrinterTest, UnknownPrintersAreRefusedAndUnfinishedJobsLeaveNothing)
{
    EXPECT_THROW(Printer::byName(u"No Such Printer"), PrinterError);
    EXPECT_THROW(Printer::byName(u""), PrinterError);
    EXPECT_THROW(Printer::byName(u"Paper\\Printer"), PrinterError);
    {
        // The job goes out of scope with a page added but without finish().
        PrintJob job = Printer::byName(u"Paper Printer").start(u"x");
        job.addPage(PageCanvas(100, 100, 300));
    }
    EXPECT_TRUE(vesk::SpoolFolder::Default().listJobs(kGuid).empty());
    EXPECT_TRUE(notified.empty());

    // Once the printer is unregistered, neither the exact name nor the stripped one matches.
    ASSERT_TRUE(vesk::unregisterPrinter("Paper Printer"));
    EXPECT_THROW(Printer::byName(u"Paper Printer"), PrinterError);
}

} // namespace
} // namespace corvane::office::print
