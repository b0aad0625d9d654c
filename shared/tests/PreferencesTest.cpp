/*
 * Checks Preferences, which loads preferences.dat from the data folder of a test layout into an
 * XML tree, serves typed readers over it and writes changes back when destroyed. The fixture below
 * is chosen to hit edge cases: a non-numeric WaitTime, an empty StdForms path, a lone '#' and a
 * named colour. Paths address a value as element then attribute, joined by slash or backslash,
 * with letter case ignored. When the file is absent or does not parse, every reader and writer
 * throws the root-node XmlLogicError and the file is left as it was.
 */
#include "shared/preferences/Preferences.h"

#include "DataLayout.h"

#include <functional>
#include <gtest/gtest.h>

using corvane::Preferences;
using corvane::XmlDocument;
using corvane::XmlLogicError;
using corvane::test::DataLayout;
using corvane::test::readFile;

namespace {

const char* const kPreferences = R"(<?xml version="1.0" encoding="UTF-8"?>
<Preferences>
  <DataBase Path="metajobs.xml" Cache="2"/>
  <Printer GUID="{BBD3CCB6-C626-4985-A741-8738323D2536}"/>
  <WaitTime Value="abc"/>
  <Profiles Path="profiles.xml"/>
  <UserInterface Localization="interface.dat" Dir="Interface" File="skin.xml" Help="Help\index.html"/>
  <PDFLib StdStamps="Stamps" StdColors="Colors" StdForms="" StdComments="Comments"/>
  <PDFPreview Value="0"/>
  <LiveUpdate Program="update" ScriptPath="update.script"/>
  <FileNameSettings PathForPDF="1" PathForPDFDirectory="/home/u/PDF" PDFFileName="0" PDFExists="1"/>
  <defaultsettings Color="#0000FF" RevisionsInsertColor="#FF0000" RevisionsDeleteColor="#"
                   RevisionsReplaceColor="#123456" FootnotesColor="green"/>
</Preferences>
)";

// Gives each test its own layout; SetUp writes the fixture to the same file that file names, so a
// test can remove or rewrite it.
struct PreferencesTest : ::testing::Test {
    DataLayout layout;
    std::filesystem::path file = layout.dataFolder() / "preferences.dat";
    void SetUp() override { layout.dir.write("common/Corvane/Data/preferences.dat", kPreferences); }
};

} // namespace

TEST_F(PreferencesTest, TypedReadersFollowEachKeysKind) {
    Preferences prefs(layout.paths());
    const std::string data = layout.paths().DataFolder();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(prefs.FilePath(), data + "preferences.dat");

    // Relative paths are joined to the data folder, so metajobs.xml reads as data + metajobs.xml;
    // the interface Dir also gets a trailing backslash, while File, an empty StdForms and the
    // LiveUpdate values stay as written.
    EXPECT_EQ(prefs.GetDataBasePath(), data + "metajobs.xml");
    EXPECT_TRUE(prefs.GetDataBaseCache());
    EXPECT_EQ(prefs.GetPrinterGuid(), "{BBD3CCB6-C626-4985-A741-8738323D2536}");
    EXPECT_EQ(prefs.GetWaitTime(), 0u);
    EXPECT_EQ(prefs.GetProfilesPath(), data + "profiles.xml");
    EXPECT_EQ(prefs.GetLocalizationPath(), data + "interface.dat");
    EXPECT_EQ(prefs.GetInterfaceDir(), data + "Interface\\");
    EXPECT_EQ(prefs.GetInterfaceFile(), "skin.xml");
    EXPECT_EQ(prefs.GetHelpPath(), data + "Help\\index.html");
    EXPECT_EQ(prefs.GetStdStampsPath(), data + "Stamps");
    EXPECT_EQ(prefs.GetStdColorsPath(), data + "Colors");
    EXPECT_EQ(prefs.GetStdFormsPath(), "");
    EXPECT_EQ(prefs.GetStdCommentsPath(), data + "Comments");
    EXPECT_FALSE(prefs.GetPreview());
    EXPECT_EQ(prefs.GetLiveUpdateProgram(), "update");
    EXPECT_EQ(prefs.GetLiveUpdateScriptPath(), "update.script");

    // Colours are written #RRGGBB and read with the byte order turned round: #123456 gives
    // 0x00563412, so red lands in the lowest byte; a missing key, a lone # or a colour name reads
    // as 0.
    EXPECT_EQ(prefs.GetDefColor(), 0x00FF0000u);
    EXPECT_EQ(prefs.GetRevInsertColor(), 0x000000FFu);
    EXPECT_EQ(prefs.GetRevDeleteColor(), 0u);
    EXPECT_EQ(prefs.GetRevReplaceColor(), 0x00563412u);
    EXPECT_EQ(prefs.GetRevFormatColor(), 0u); // missing
    EXPECT_EQ(prefs.GetFootnotesColor(), 0u); // not a colour
}

// One text feeds both a number and a flag. Numbers take the leading digits after blanks, so 250ms
// reads 250 and " 7" reads 7; -5 reads as 0 for the wait time yet counts as set for the flag, and
// 99999999999 stops at 2147483647. The flag is false for text that yields no number or yields 0.
TEST_F(PreferencesTest, NumbersAndFlagsReadLeniently) {
    struct Case {
        const char* value;
        uint32_t waitTime;
        bool flag;
    } cases[] = {
        {"30000", 30000, true}, {"abc", 0, false},
        {"", 0, false},         {"250ms", 250, true},
        {" 7", 7, true},        {"-5", 0, true},
        {"0", 0, false},        {"99999999999", 2147483647, true},
    };
    Preferences prefs(layout.paths());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        prefs.Set("WaitTime\\Value", c.value);
        prefs.Set("DataBase\\Cache", c.value);
        EXPECT_EQ(prefs.GetWaitTime(), c.waitTime);
        EXPECT_EQ(prefs.GetDataBaseCache(), c.flag);
    }
    // With the WaitTime element gone the reader falls back to 0 rather than throwing.
    prefs.Document().GetRoot()->RemoveChild(prefs.Document().GetRoot()->FindChild("WaitTime"));
    EXPECT_EQ(prefs.GetWaitTime(), 0u);
}

TEST_F(PreferencesTest, SlashesAndBackslashesAddressTheSameValue) {
    Preferences prefs(layout.paths());
    prefs.Set("PDFPreview/Value", "1");
    EXPECT_EQ(prefs.Get("PDFPreview\\Value"), "1");
    EXPECT_TRUE(prefs.GetPreview());
    prefs.SetPreview(false);
    EXPECT_EQ(prefs.Get("pdfpreview/value"), "0");

    // Set makes the missing element on its way, so Program can be written after LiveUpdate is
    // removed.
    prefs.Document().GetRoot()->RemoveChild(prefs.Document().GetRoot()->FindChild("LiveUpdate"));
    prefs.Set("LiveUpdate/Program", "updater");
    EXPECT_EQ(prefs.GetLiveUpdateProgram(), "updater");
    EXPECT_EQ(prefs.Get("LiveUpdate\\Missing"), "");
}

TEST_F(PreferencesTest, ChangesAreWrittenBackAtDestruction) {
    {
        Preferences prefs(layout.paths());
        prefs.Set("PDFPreview/Value", "1");
        prefs.Set("LiveUpdate/Program", "updater");
    }
    // prefs was destroyed at the end of the block above, so its changes must be in the file;
    // untouched values such as the printer GUID survive the write.
    Preferences again(layout.paths());
    EXPECT_TRUE(again.GetPreview());
    EXPECT_EQ(again.GetLiveUpdateProgram(), "updater");
    EXPECT_EQ(again.GetPrinterGuid(), "{BBD3CCB6-C626-4985-A741-8738323D2536}");
}

TEST_F(PreferencesTest, WithoutAReadableFileEveryReaderFailsAndTheFileIsLeftAlone) {
    const std::string kRootError = "Can\xE2\x80\x99t get root node\nError code 0x00000009";
    for (const char* content : {"", "<Preferences><Unclosed></Preferences>"}) {
        SCOPED_TRACE(content);
        // An empty content stands for no file at all, so the file is removed instead of written.
        if (*content)
            layout.dir.write("common/Corvane/Data/preferences.dat", content);
        else
            std::filesystem::remove(file);
        {
            Preferences prefs(layout.paths());
            std::vector<std::function<void()>> readers = {
                [&] { prefs.Get("WaitTime\\Value"); },
                [&] { prefs.GetWaitTime(); },
                [&] { prefs.GetProfilesPath(); },
                [&] { prefs.GetDefColor(); },
                [&] { prefs.GetFileNameSettings(); },
                [&] { prefs.SetFileNameSettings("<FileNameSettings/>"); },
                [&] { prefs.Set("PDFPreview/Value", "1"); },
            };
            // Every reader and writer must throw the same root-node error; one that returns is
            // reported as a failure.
            for (const auto& read : readers) {
                try {
                    read();
                    ADD_FAILURE() << "no error";
                } catch (const XmlLogicError& e) {
                    EXPECT_EQ(e.what(), kRootError);
                }
            }
        }
        // The destructor of prefs has run by now, and it must neither overwrite the broken text
        // nor create the absent file.
        if (*content)
            EXPECT_EQ(readFile(file), content);
        else
            EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(PreferencesTest, FileNameSettingsTravelAsWholeXmlText) {
    Preferences prefs(layout.paths());
    // The element comes out as a whole document of its own, declaration first, so it parses on its
    // own.
    std::string text = prefs.GetFileNameSettings();
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    XmlDocument read;
    read.LoadFromMemory(text.data(), text.size());
    ASSERT_TRUE(read.GetRoot());
    EXPECT_EQ(read.GetRoot()->GetName(), "FileNameSettings");
    EXPECT_EQ(read.GetValue("PathForPDFDirectory"), "/home/u/PDF");
    EXPECT_EQ(read.GetValue("PDFExists"), "1");

    // Setting replaces the whole element, not single attributes: PDFExists, absent from the new
    // text, is gone afterwards, and the root still holds one FileNameSettings.
    prefs.SetFileNameSettings(
        R"(<?xml version="1.0" encoding="UTF-8"?><FileNameSettings PathForPDF="0" PathForPDFDirectory="C:\Out" PDFFileName="1"/>)");
    EXPECT_TRUE(prefs.Document().IsModified());
    XmlDocument back;
    std::string again = prefs.GetFileNameSettings();
    back.LoadFromMemory(again.data(), again.size());
    EXPECT_EQ(back.GetValue("PathForPDFDirectory"), "C:\\Out");
    EXPECT_EQ(back.GetValue("PDFFileName"), "1");
    EXPECT_EQ(back.GetValue("PDFExists"), "");
    int count = 0;
    for (const auto& child : prefs.Document().GetRoot()->Children())
        count += child->GetName() == "FileNameSettings";
    EXPECT_EQ(count, 1);

    // Text that is not a FileNameSettings element changes nothing.
    for (const char* bad : {"", "<FileNameSettings", "<Other PathForPDF=\"1\"/>"}) {
        // Empty, unclosed or wrongly named text throws std::invalid_argument and the element keeps
        // the text set before.
        EXPECT_THROW(prefs.SetFileNameSettings(bad), std::invalid_argument) << bad;
        EXPECT_EQ(prefs.GetFileNameSettings(), again);
    }

    prefs.Document().GetRoot()->RemoveChild(
        prefs.Document().GetRoot()->FindChild("FileNameSettings"));
    // Without the element the getter returns an empty text rather than throwing.
    EXPECT_EQ(prefs.GetFileNameSettings(), "");
}
