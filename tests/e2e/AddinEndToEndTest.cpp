// The add-in's button in Word, as a person uses it: the add-in and the converter module are
// registered, Word starts with its add-ins (which build their toolbar), the report is opened, and
// a click on "Convert to PDF file" opens the wizard on the active document; the user presses
// Convert and the service writes the PDF, which is read back. Runs on the offscreen platform.

#include "WizardSession.h"
#include "outside/office/addins/CommandBarObjects.h"
#include "outside/office/addins/HostedApplication.h"
#include "platform/com/Automation.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

using namespace corvane;
using test::e2e::WizardSessionTest;

TEST_F(WizardSessionTest, TheAddinsButtonConvertsTheActiveDocumentThroughTheWizard) {
    ASSERT_EQ(installation().Run({installation().Bin("corvane-regsvr").string(), CORVANEADDIN_MODULE}).status, 0);
    auto word = office::HostedApplication::Create(office::DocumentKind::Word);
    com::CallMethod(com::GetProperty(word.get(), u"Documents").dispatch(), u"Open",
                    {com::Variant(platform::toUtf16(document.string()))});
    word->StartAddIns();
    const auto& addIns = word->AddIns().Collection()->addIns;
    ASSERT_EQ(addIns.size(), 1u);
    ASSERT_TRUE(addIns[0]->connected) << addIns[0]->loadError;

    // The toolbar's button, not the menu's item of the same caption: both share one Tag.
    std::shared_ptr<office::CommandBarControl> button;
    for (const auto& bar : word->Store()->Bars())
        for (const auto& control : bar->controls)
            if (!button && !bar->menuBar && control->caption == u"Convert to PDF file") button = control;
    ASSERT_TRUE(button) << "the add-in built no toolbar button";

    test::e2e::WizardUser user;
    com::ComPtr<office::CommandBarControlObject> click(
        new office::CommandBarControlObject(word->Store(), button));
    const com::HRESULT hr = click->Execute();
    const auto info = com::GetErrorInfo();
    EXPECT_EQ(hr, com::S_OK) << (info ? platform::toUtf8(info->description) : std::string());
    ExpectReportPdf(user);
    word->ShutdownAddIns();
}
