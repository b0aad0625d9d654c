/*
 * Tests PreferencesManager against a service made by ServiceFixture, checking both what it refuses
 * and what it reads and writes. The fixture creates the service and the manager in SetUp but does
 * not start the service, so each test calls Start first, and the first test shows every method
 * answering E_FAIL before Start and after Stop. Attribute paths take backslashes or slashes and
 * are matched without regard to case, and values written through AddBSTRAttribute reach
 * preferences.dat when the service stops. Profiles and file-name settings travel as XML text that
 * is parsed before anything changes. The printer is found in registry keys under kPrintersKey by
 * the GUID the preferences name, and colours come back as 0x00BBGGRR.
 */
#include "corvane-serv/PreferencesManager.h"

#include "ServiceFixture.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::serv;
using namespace corvane::serv::testing;
using platform::toUtf16;
using platform::toUtf8;
namespace reg = corvane::registry;

namespace {

struct PreferencesManagerTest : ::testing::Test {
    ServiceFixture fixture;
    // Points at the service the fixture owns; set in SetUp.
    ServiceState* service = nullptr;
    std::unique_ptr<PreferencesManager> manager;

    void SetUp() override {
        service = &fixture.NewService(fixture.DefaultOptions());
        manager = std::make_unique<PreferencesManager>(*service);
    }
    void Start() { service->Start(); }

    // Writes a printer's driver-data key under kPrintersKey; with an empty guid the key has no
    // GUID value, giving a printer that matches nothing.
    static void AddPrinter(const std::string& name, const std::string& guid) {
        reg::RegKey key;
        ASSERT_EQ(key.Create(reg::HKEY_LOCAL_MACHINE,
                             std::string(kPrintersKey) + "\\" + name + "\\PrinterDriverData"),
                  reg::ERROR_SUCCESS);
        if (!guid.empty()) {
            ASSERT_EQ(key.SetStringValue("GUID", guid), reg::ERROR_SUCCESS);
        }
    }
    // dpi starts at 0, so a printer whose key cannot be opened reads as 0, as do printers
    // SetPrinterDPI must leave alone.
    static reg::DWORD Dpi(const std::string& name, const char* value) {
        reg::RegKey key;
        reg::DWORD dpi = 0;
        if (key.Open(reg::HKEY_LOCAL_MACHINE, std::string(kPrintersKey) + "\\" + name +
                                                  "\\PrinterDriverData") == reg::ERROR_SUCCESS)
            key.QueryDWORDValue(value, dpi);
        return dpi;
    }
    std::u16string Get(const char* path) {
        // Starts as "unset" so a call that writes nothing shows, and a result other than S_OK
        // fails the test with the path.
        std::u16string value = u"unset";
        EXPECT_EQ(manager->GetBSTRAttribute(toUtf16(path), &value), com::S_OK) << path;
        return value;
    }
};

} // namespace

TEST_F(PreferencesManagerTest, EveryMethodFailsBeforeStartAndAfterStop) {
    // Round 0 tries every call before Start, then starts and stops the service; round 1 repeats
    // every call on the stopped service.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before start" : "after stop");
        std::u16string text;
        uint32_t colour = 0;
        EXPECT_EQ(manager->AddBSTRAttribute(u"A\\B", u"1"), com::E_FAIL);
        EXPECT_EQ(manager->GetBSTRAttribute(u"A\\B", &text), com::E_FAIL);
        EXPECT_EQ(manager->GetInterfaceDir(&text), com::E_FAIL);
        EXPECT_EQ(manager->GetInterfaceFile(&text), com::E_FAIL);
        EXPECT_EQ(manager->GetHelpPath(&text), com::E_FAIL);
        EXPECT_EQ(manager->GetProfiles(&text), com::E_FAIL);
        EXPECT_EQ(manager->AddProfile(u"<Profile ID=\"9\"/>"), com::E_FAIL);
        EXPECT_EQ(manager->ChangeProfiles(u"<Profiles/>"), com::E_FAIL);
        EXPECT_EQ(manager->SetFNSettings(u"<FileNameSettings/>"), com::E_FAIL);
        EXPECT_EQ(manager->GetFNSettings(&text), com::E_FAIL);
        EXPECT_EQ(manager->GetDefColor(&colour), com::E_FAIL);
        EXPECT_EQ(manager->GetFootnotesColor(&colour), com::E_FAIL);
        EXPECT_EQ(manager->GetDataPath(&text), com::E_FAIL);
        EXPECT_EQ(manager->GetModulePath(&text), com::E_FAIL);
        EXPECT_EQ(manager->SetPrinterDPI(300), com::E_FAIL);
        EXPECT_EQ(manager->GetPrinterName(&text), com::E_FAIL);
        if (round == 0) {
            Start();
            service->Stop();
        }
    }
    // The installed profile file was not touched by the refused calls.
    EXPECT_EQ(test::readFile(fixture.DataFolder() + "/profiles.xml"),
              test::readFile(CORVANE_PROFILES_FILE));
}

TEST_F(PreferencesManagerTest, AttributesAndPathsOfThePreferences) {
    Start();
    EXPECT_EQ(Get("WaitTime\\Value"), u"30000");
    EXPECT_EQ(Get("PDFPreview/Value"), u"0");
    // An element without the attribute, a missing element and an empty path all read as an empty
    // string with S_OK.
    EXPECT_EQ(Get("PDFPreview\\Missing"), u"");  // element there, attribute not
    EXPECT_EQ(Get("NoSuchElement\\Value"), u""); // neither
    EXPECT_EQ(Get(""), u"");

    EXPECT_EQ(manager->AddBSTRAttribute(u"LiveUpdate/Program", u"updater"), com::S_OK);
    // The path mixes both separators and creates elements that did not exist; the value holds
    // characters that XML must escape.
    EXPECT_EQ(manager->AddBSTRAttribute(u"New\\Deep/Key", u"\u00e9t\u00e9 <&>"), com::S_OK);
    EXPECT_EQ(Get("LiveUpdate\\Program"), u"updater");
    // Read back in lower case with slashes, the same value is found.
    EXPECT_EQ(Get("new/deep/key"), u"\u00e9t\u00e9 <&>");
    // 1 << 20 is 1,048,576 characters, stored and read back whole.
    const std::u16string huge(1 << 20, u'x');
    EXPECT_EQ(manager->AddBSTRAttribute(u"Big\\Value", huge), com::S_OK);
    EXPECT_EQ(Get("Big\\Value"), huge);

    const std::string data = service->Paths().DataFolder();
    std::u16string text;
    ASSERT_EQ(manager->GetInterfaceDir(&text), com::S_OK);
    EXPECT_EQ(toUtf8(text), data + "Interface\\");
    ASSERT_EQ(manager->GetInterfaceFile(&text), com::S_OK);
    EXPECT_EQ(text, u"skin.xml");
    ASSERT_EQ(manager->GetHelpPath(&text), com::S_OK);
    EXPECT_EQ(toUtf8(text), data + "Help\\index.html");
    ASSERT_EQ(manager->GetDataPath(&text), com::S_OK);
    EXPECT_EQ(toUtf8(text), data);
    ASSERT_EQ(manager->GetModulePath(&text), com::S_OK);
    // The module path ends in a backslash; only the text before the last character is compared,
    // since the folder's own last separator may differ.
    EXPECT_EQ(text.back(), u'\\');
    EXPECT_EQ(
        toUtf8(text).substr(0, service->Paths().ModuleFolder().size() - 1),
        service->Paths().ModuleFolder().substr(0, service->Paths().ModuleFolder().size() - 1));

    // Null out pointers: the checked ones give E_FAIL, none crashes.
    EXPECT_EQ(manager->GetDataPath(nullptr), com::E_FAIL);
    EXPECT_EQ(manager->GetModulePath(nullptr), com::E_FAIL);
    EXPECT_EQ(manager->GetPrinterName(nullptr), com::E_FAIL);
    EXPECT_EQ(manager->GetInteractiveUser(nullptr), com::E_FAIL);
    // These two are only required to fail, with no particular code.
    EXPECT_TRUE(com::Failed(manager->GetBSTRAttribute(u"A\\B", nullptr)));
    EXPECT_TRUE(com::Failed(manager->GetDefColor(nullptr)));

    // The changes reach preferences.dat when the service stops.
    service->Stop();
    XmlDocument saved;
    saved.Load(fixture.DataFolder() + "/preferences.dat");
    EXPECT_EQ(saved.GetValue("LiveUpdate\\Program"), "updater");
}

TEST_F(PreferencesManagerTest, PreferencesWithoutRootGiveTheErrorTextAndTheServiceGoesOn) {
    Start();
    // Taking the root out of the preferences document makes both reading and writing fail with the
    // root-node error, while the service keeps running.
    auto detached = service->GetPreferences()->Document().DetachRoot();
    std::u16string text;
    EXPECT_EQ(manager->GetBSTRAttribute(u"WaitTime\\Value", &text), com::E_FAIL);
    EXPECT_EQ(PreferencesManager::ErrorText(),
              "Can\xE2\x80\x99t get root node\nError code 0x00000009");
    EXPECT_EQ(manager->AddBSTRAttribute(u"WaitTime\\Value", u"1"), com::E_FAIL);
    EXPECT_EQ(PreferencesManager::ErrorText(),
              "Can\xE2\x80\x99t get root node\nError code 0x00000009");
    service->GetPreferences()->Document().SetRoot(std::move(detached));
    // With the root back the read succeeds and ErrorText is empty again, so it holds only the
    // latest call's error.
    EXPECT_EQ(Get("WaitTime\\Value"), u"30000");
    EXPECT_EQ(PreferencesManager::ErrorText(), "");
}

TEST_F(PreferencesManagerTest, ProfilesAreExchangedAsTextAndSavedAtOnce) {
    Start();
    const std::string file = fixture.DataFolder() + "/profiles.xml";
    std::u16string text;
    ASSERT_EQ(manager->GetProfiles(&text), com::S_OK);
    EXPECT_NE(text.find(u"ID=\"3\""), std::u16string::npos);

    ASSERT_EQ(manager->AddProfile(u"<Profile ID=\"4\" Caption=\"Mine\" RO=\"0\"/>"), com::S_OK);
    // The new profile is in the profile file right after the call, not only at stop.
    EXPECT_NE(test::readFile(file).find("Caption=\"Mine\""), std::string::npos);
    // Empty text, an unclosed tag, plain text and 3 << 20, that is 3,145,728, opening brackets are
    // each refused and leave an error text.
    for (const std::u16string& bad : {std::u16string(), std::u16string(u"<Profile"),
                                      std::u16string(u"text"), std::u16string(3 << 20, u'<')}) {
        EXPECT_EQ(manager->AddProfile(bad), com::E_INVALIDARG);
        EXPECT_FALSE(PreferencesManager::ErrorText().empty());
    }
    std::u16string after;
    ASSERT_EQ(manager->GetProfiles(&after), com::S_OK);
    EXPECT_NE(after.find(u"Caption=\"Mine\""), std::u16string::npos);

    // ChangeProfiles replaces the whole set: the file then holds one profile, and Act names the
    // active one, here 5.
    ASSERT_EQ(manager->ChangeProfiles(u"<Profiles Act=\"5\"><Profile ID=\"5\"/></Profiles>"),
              com::S_OK);
    ProfileStore reread;
    reread.Load(file);
    ASSERT_EQ(reread.Root().Children().size(), 1u);
    EXPECT_EQ(ProfileId(reread.Active()), 5);
    // A text that does not parse changes nothing, in memory or on disk.
    EXPECT_EQ(manager->ChangeProfiles(u"<broken"), com::E_INVALIDARG);
    EXPECT_FALSE(PreferencesManager::ErrorText().empty());
    ASSERT_EQ(manager->GetProfiles(&text), com::S_OK);
    EXPECT_NE(text.find(u"<Profile "), std::u16string::npos);
    reread.Load(file);
    EXPECT_EQ(reread.Root().Children().size(), 1u);
}

TEST(PreferencesManagerProfiles, AProfileFileThatCannotBeWrittenIsReported) {
    // The profile path points into a folder that does not exist, so writing the profile file
    // fails.
    ServiceFixture fixture(
        std::map<std::string, std::string>{{"Profiles\\Path", "missing\\profiles.xml"}});
    ServiceState& service = fixture.NewService(fixture.DefaultOptions());
    service.Start();
    PreferencesManager manager(service);
    EXPECT_EQ(manager.AddProfile(u"<Profile ID=\"1\" Caption=\"Kept\"/>"), com::E_FAIL);
    EXPECT_NE(PreferencesManager::ErrorText().find("missing"), std::string::npos);
    std::u16string text;
    // The refused profile was still added in memory, as GetProfiles shows.
    ASSERT_EQ(manager.GetProfiles(&text), com::S_OK);
    EXPECT_NE(text.find(u"Kept"), std::u16string::npos);
    EXPECT_EQ(manager.ChangeProfiles(u"<Profiles/>"), com::E_FAIL);
}

TEST_F(PreferencesManagerTest, FileNameSettingsAndColours) {
    Start();
    std::u16string text;
    ASSERT_EQ(manager->GetFNSettings(&text), com::S_OK);
    EXPECT_NE(text.find(u"<FileNameSettings"), std::u16string::npos);
    ASSERT_EQ(manager->SetFNSettings(u"<FileNameSettings PathForPDF=\"1\" PDFExists=\"1\"/>"),
              com::S_OK);
    ASSERT_EQ(manager->GetFNSettings(&text), com::S_OK);
    EXPECT_NE(text.find(u"PathForPDF=\"1\""), std::u16string::npos);
    // Empty text, a wrong root element and an unclosed tag are refused, and the earlier PathForPDF
    // setting stays.
    for (const std::u16string& bad :
         {std::u16string(), std::u16string(u"<Other/>"), std::u16string(u"<FileNameSettings")})
        EXPECT_EQ(manager->SetFNSettings(bad), com::E_INVALIDARG);
    ASSERT_EQ(manager->GetFNSettings(&text), com::S_OK);
    EXPECT_NE(text.find(u"PathForPDF=\"1\""), std::u16string::npos);

    struct Case {
        com::HRESULT (PreferencesManager::*get)(uint32_t*);
        uint32_t expected;
    };
    // The installed colours, RRGGBB in the file, 0x00BBGGRR here.
    const Case cases[] = {
        {&PreferencesManager::GetDefColor, 0x0080FFFF},
        {&PreferencesManager::GetRevInsertColor, 0x00FF0000},
        {&PreferencesManager::GetRevDeleteColor, 0x000000FF},
        {&PreferencesManager::GetRevReplaceColor, 0x00008000},
        {&PreferencesManager::GetRevFormatColor, 0x00800080},
        {&PreferencesManager::GetFootnotesColor, 0x00808080},
    };
    for (const Case& c : cases) {
        uint32_t colour = 1;
        // Calls the getter through the member pointer; colour starts at 1 so an untouched value
        // shows. GetRevDeleteColor's 0x000000FF has red in the low byte.
        EXPECT_EQ(((*manager).*c.get)(&colour), com::S_OK);
        EXPECT_EQ(colour, c.expected);
    }
    // A colour text with nothing after the # reads as 0 with S_OK.
    EXPECT_EQ(manager->AddBSTRAttribute(u"DefaultSettings\\FootnotesColor", u"#"), com::S_OK);
    uint32_t colour = 1;
    EXPECT_EQ(manager->GetFootnotesColor(&colour), com::S_OK);
    EXPECT_EQ(colour, 0u);
}

TEST_F(PreferencesManagerTest, PrinterNameAndResolutionFollowTheRegistry) {
    Start();
    std::u16string name = u"unset";
    // No printers key at all.
    ASSERT_EQ(manager->GetPrinterName(&name), com::S_OK);
    // With no printer keys at all the name is empty with S_OK, and SetPrinterDPI below still
    // answers S_OK.
    EXPECT_EQ(name, u"");
    EXPECT_EQ(manager->SetPrinterDPI(600), com::S_OK);

    AddPrinter("Another printer", "{00000000-0000-0000-0000-000000000000}");
    AddPrinter("No GUID", "");
    // Of these three printers only this one carries the GUID the preferences name; the other GUID
    // and the missing one are skipped.
    AddPrinter("Corvane PDF", "{bbd3ccb6-c626-4985-a741-8738323d2536}");
    ASSERT_EQ(manager->GetPrinterName(&name), com::S_OK);
    EXPECT_EQ(name, u"Corvane PDF");

    // Two printers of one GUID: the one listed last wins.
    AddPrinter("Zeta copy", kPrinterGuid);
    ASSERT_EQ(manager->GetPrinterName(&name), com::S_OK);
    EXPECT_EQ(name, u"Zeta copy");

    EXPECT_EQ(manager->SetPrinterDPI(600), com::S_OK);
    // Only the printer the name lookup chose gets both DpiX and DpiY; the earlier match and the
    // other printer stay at 0.
    EXPECT_EQ(Dpi("Zeta copy", "DpiX"), 600u);
    EXPECT_EQ(Dpi("Zeta copy", "DpiY"), 600u);
    EXPECT_EQ(Dpi("Corvane PDF", "DpiX"), 0u);
    EXPECT_EQ(Dpi("Another printer", "DpiX"), 0u);

    // A GUID the preferences do not name finds nothing, and SetPrinterDPI still answers S_OK.
    EXPECT_EQ(
        manager->AddBSTRAttribute(u"Printer\\GUID", u"{12345678-1234-1234-1234-123456789012}"),
        com::S_OK);
    // The preferences now name a GUID no printer has: the name is empty and the 1200 request
    // leaves Zeta copy at 600.
    ASSERT_EQ(manager->GetPrinterName(&name), com::S_OK);
    EXPECT_EQ(name, u"");
    EXPECT_EQ(manager->SetPrinterDPI(1200), com::S_OK);
    EXPECT_EQ(Dpi("Zeta copy", "DpiX"), 600u);

    int32_t interactive = -1;
    EXPECT_EQ(manager->GetInteractiveUser(&interactive), com::S_OK);
    // Only the range is checked, since whether a user is logged on depends on the machine running
    // the test.
    EXPECT_TRUE(interactive == 0 || interactive == 1);
}
