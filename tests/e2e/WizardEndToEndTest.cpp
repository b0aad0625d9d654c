// A Word document through the wizard, as `corvane /word FILE` runs it: the converter class is
// created from the registry (the module with the wizard loaded into this process), the Office
// host's Word is made here, and Convert shows the wizard, which a user drives: the document is
// opened, the proposed PDF is kept, Convert is pressed, the progress dialog runs the import and
// the service writes the PDF, which is read back. The launcher waits for the spooled work to be
// done before it ends a private bus: the PDF is there by then. Runs on the offscreen platform.

#include "WizardSession.h"
#include "outside/launcher/SpoolWait.h"
#include "outside/office/OfficeHost.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

using namespace corvane;
using test::e2e::WizardSessionTest;

TEST_F(WizardSessionTest, TheWizardConvertsAWordDocument) {
    test::e2e::WizardUser user;
    {
        com::CLSID clsid;
        ASSERT_FALSE(com::Failed(com::CLSIDFromProgID(u"CORVANE.WordConverter", &clsid)));
        com::ComPtr<com::IDispatch> converter;
        ASSERT_FALSE(com::Failed(com::CoCreateInstance(clsid, com::CLSCTX_INPROC_SERVER, &converter)));
        auto word = office::CreateApplication(office::DocumentKind::Word);
        ASSERT_TRUE(word);
        try {
            // ApplType 0 (Word), RunType 2 (a file given to the wizard).
            com::CallMethod(converter.get(), u"Convert",
                            {com::Variant(word), com::Variant(0), com::Variant(2),
                             com::Variant(platform::toUtf16(document.string()))});
        } catch (const com::ComError& e) {
            FAIL() << "Convert failed: "
                   << (e.Description().empty() ? std::string(e.what()) : e.Description());
        }
    }
    // What the launcher waits for before it ends a private bus: once the spool is empty, the
    // PDF is there.
    const ApplicationPaths launcherPaths(installation().Bin("corvane").parent_path().string() + "/");
    ASSERT_TRUE(launcher::WaitForServiceToFinish(std::chrono::seconds(60), {}, launcherPaths));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(document).replace_extension(".pdf")))
        << "the spool was empty before the PDF was written";
    ExpectReportPdf(user);
}
