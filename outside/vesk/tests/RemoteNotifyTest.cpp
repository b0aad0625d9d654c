// The notification through a class found by CLSID: here the class is registered in this process,
// so the call goes through creation and the late-bound call by name without a bus. The calls
// across processes are tested with the service (corvane-serv's integration tests).

#include "outside/vesk/RemoteNotify.h"

#include "outside/vesk/VeskJobManager.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/com/Activation.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <span>

using namespace corvane;
using namespace corvane::vesk;

namespace {

const std::string kPrinter = "{0F6B1A2C-3D4E-4F50-8A9B-C0D1E2F3A4B5}";
// The CLSID that SetUp registers in-process and that the printer's RemoteVeskNotify creates for
// each notification.
constexpr com::CLSID kNotifyClass = com::GuidOf("{7D1C2B3A-4E5F-4A6B-9C8D-0E1F2A3B4C5D}");

class INotifyTarget : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{8E2D3C4B-5F60-4B7C-8D9E-1F2A3B4C5D6E}");
    using Base = com::IDispatch;
};

// What the notified objects were told, and how they answer.
struct Record {
    // ids collects every identifier passed to OnAddedJob, and created counts constructions. answer
    // is what calls report: a failing code makes the member throw it.
    std::vector<std::u16string> ids;
    int created = 0;
    com::HRESULT answer = com::S_OK;
};

class NotifyTarget : public com::DispatchObject<NotifyTarget, INotifyTarget> {
public:
    // Every object writes into the fixture's single Record, so what each one heard survives after
    // it is released.
    explicit NotifyTarget(Record& record) : record_(record) { ++record_.created; }
    // Dispatch table entry with member id 1, named OnAddedJob, a method taking one argument; the
    // late-bound call by name resolves to it.
    static std::span<const com::DispatchMember<NotifyTarget>> Members() {
        static const com::DispatchMember<NotifyTarget> members[] = {
            {1, u"OnAddedJob", com::DISPATCH_METHOD, 1,
             [](NotifyTarget& self, com::DispatchArgs& a, com::Variant&) {
                 // The identifier is recorded before the answer is checked, so a refused call
                 // still appears in ids.
                 self.record_.ids.push_back(a.Str(0));
                 if (com::Failed(self.record_.answer))
                     throw com::ComError(self.record_.answer, "the service is stopping");
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    Record& record_;
};

struct RemoteNotifyTest : ::testing::Test {
    test::TempDir dir;
    // dir is declared before printer, so the temporary folder exists when the printer's spool is
    // built on it.
    VirtualPrinter printer{kPrinter, SpoolFolder(dir.path())};
    Record record;

    void SetUp() override {
        // Each creation of the class yields a new NotifyTarget over the fixture's record.
        com::RegisterInprocClass(kNotifyClass, u"test.NotifyTarget", [this] {
            return com::ComPtr<com::IUnknown>(new NotifyTarget(record));
        });
        // The printer notifies through a RemoteVeskNotify for kNotifyClass, which is the path
        // under test.
        printer.SetNotify(com::MakeCom<RemoteVeskNotify>(kNotifyClass));
    }
    // Revoking lets the next test's SetUp register the class again.
    void TearDown() override { com::RevokeInprocClass(kNotifyClass); }

    // Finish notifies and returns the new job's identifier.
    std::u16string PrintOnePage() {
        auto job = printer.Start("document.doc");
        job->AddPage({'E', 'M', 'F'});
        return job->Finish();
    }
};

} // namespace

TEST_F(RemoteNotifyTest, EachFinishedJobCallsANewObjectOfTheClassWithItsIdentifier) {
    const std::u16string first = PrintOnePage();
    const std::u16string second = PrintOnePage();
    EXPECT_EQ(record.ids, (std::vector<std::u16string>{first, second}));
    // Two creations for two jobs: each notification gets its own object of the class.
    EXPECT_EQ(record.created, 2);
}

TEST_F(RemoteNotifyTest, ARefusedNotificationIsReturnedWithItsTextAndTheJobStaysSpooled) {
    record.answer = com::E_UNEXPECTED;
    RemoteVeskNotify notify(kNotifyClass);
    // The code thrown by the target comes back as the call's result.
    EXPECT_EQ(notify.OnAddedJob(u"{some job}"), com::E_UNEXPECTED);
    const auto info = com::GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    // The thrown ComError's text reaches the caller as the error information's description.
    EXPECT_EQ(info->description, u"the service is stopping");

    // Finish still returns normally after a refused notification, and the job remains findable in
    // the spool.
    const std::u16string id = PrintOnePage();
    EXPECT_EQ(record.ids.back(), id);
    EXPECT_TRUE(SpoolFolder(dir.path()).findJob(platform::toUtf8(id)).has_value());
}

TEST_F(RemoteNotifyTest, AClassNobodyServesIsAFailureAndTheJobStaysSpooled) {
    // No bus to ask: the class is served nowhere.
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS",
                        "unix:path=" + (dir.path() / "no-bus").string());
    // With the class revoked and the session bus address pointing at a path nothing listens on,
    // the class cannot be created anywhere.
    com::RevokeInprocClass(kNotifyClass);
    RemoteVeskNotify notify(kNotifyClass);
    EXPECT_TRUE(com::Failed(notify.OnAddedJob(u"{some job}")));

    const std::u16string id = PrintOnePage();
    // No object was created, so nothing was recorded, yet the job can be read back through a job
    // manager.
    EXPECT_TRUE(record.ids.empty());
    EXPECT_EQ(VeskJobManager(SpoolFolder(dir.path())).GetJob(id)->GetJobProperty(u"ID"), id);
}
