// A Word document through the wizard, as `corvane /word FILE` runs it: the converter class is
// created from the registry (the module with the wizard loaded into this process), the Office
// host's Word is made here, and Convert shows the wizard, which a user drives: the document is
// opened, the proposed PDF is kept, Convert is pressed, the progress dialog runs the import and
// the service writes the PDF, which is read back. Runs on the offscreen platform.

#include "WizardSession.h"
#include "outside/office/OfficeHost.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

using namespace corvane;
using test::e2e::WizardSessionTest;

TEST_F(WizardSessionTest, TheWizardConvertsAWordDocument) {
    com::CLSID clsid;
    ASSERT_FALSE(com::Failed(com::CLSIDFromProgID(u"CORVANE.WordConverter", &clsid)));
    com::ComPtr<com::IDispatch> converter;
    ASSERT_FALSE(com::Failed(com::CoCreateInstance(clsid, com::CLSCTX_INPROC_SERVER, &converter)));
    auto word = office::CreateApplication(office::DocumentKind::Word);
    ASSERT_TRUE(word);

    test::e2e::WizardUser user;
    try {
        // ApplType 0 (Word), RunType 2 (a file given to the wizard).
        com::CallMethod(converter.get(), u"Convert",
                        {com::Variant(word), com::Variant(0), com::Variant(2),
                         com::Variant(platform::toUtf16(document.string()))});
    } catch (const com::ComError& e) {
        FAIL() << "Convert failed: "
               << (e.Description().empty() ? std::string(e.what()) : e.Description());
    }
    ExpectReportPdf(user);
}
