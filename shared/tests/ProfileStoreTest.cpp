/*
 * Checks ProfileStore, which keeps the profiles file as an XML tree whose root children are
 * Profile elements keyed by an ID attribute, and writes the file after changes made through
 * AddOrReplace and ReplaceAll. The root's Act attribute names the active profile; when it names
 * none, the first profile is used. Text handed to the store is parsed whole before anything
 * changes, so a bad text leaves both tree and file as they were. ProfileCaption and the
 * ProfileValues helpers turn stored values into captions, resolutions and PDF versions.
 */
#include "shared/profile/ProfileStore.h"

#include "shared/data/InterfaceTexts.h"
#include "shared/profile/ProfileValues.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readFile;
using corvane::test::TempDir;

namespace {

// Profile 7 is active by Act, and profile 0 is read-only with an empty caption; the order 0 then 7
// lets a replace show its move to the end.
const char* const kTwoProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<Profiles Act="7">
  <Profile ID="0" Caption="" RO="1"><MSO/><PDF PDFVersion="1"/></Profile>
  <Profile ID="7" Caption="Mine" RO="0"><MSO/><PDF/></Profile>
</Profiles>
)";

using Ids = std::vector<std::string>;

struct ProfileStoreTest : ::testing::Test {
    TempDir dir;
    std::string file = (dir / "profiles.xml").string();
    ProfileStore store;

    void LoadWith(const char* text) {
        dir.write("profiles.xml", text);
        store.Load(file);
    }
    // Read together with SavedIds to tell the tree in memory from the file on disk.
    std::vector<std::string> HeldIds() const {
        std::vector<std::string> ids;
        for (const auto& p : store.Root().Children())
            ids.push_back(p->GetAttribute("ID"));
        return ids;
    }
    // The IDs as the file on disk holds them.
    std::vector<std::string> SavedIds() const {
        ProfileStore reread;
        reread.Load(file);
        std::vector<std::string> ids;
        for (const auto& p : reread.Root().Children())
            ids.push_back(p->GetAttribute("ID"));
        return ids;
    }
};

} // namespace

TEST_F(ProfileStoreTest, MissingOrUnparsableFileGivesAnEmptyRootThatSavesToItsPath) {
    // The empty string stands for no file; the other two give text that does not parse. Each time
    // Load yields an empty root instead of failing, and the first profile added is written to the
    // path.
    for (const char* content : {"", "<Profiles><Profile ID=\"0\">", "not xml at all"}) {
        SCOPED_TRACE(content);
        if (*content) dir.write("profiles.xml", content);
        store.Load(file);
        ASSERT_NE(store.Document().GetRoot(), nullptr);
        EXPECT_TRUE(store.Root().Children().empty());
        EXPECT_THROW(store.Active(), XmlLogicError);
        EXPECT_TRUE(store.AddOrReplace(R"(<Profile ID="3"/>)"));
        EXPECT_EQ(SavedIds(), Ids{"3"});
    }
}

TEST_F(ProfileStoreTest, AddingAnExistingIdReplacesItAndMovesItToTheEnd) {
    LoadWith(kTwoProfiles);
    // Replacing ID 0 removes the old element and appends the new one, so 0, 7 becomes 7, 0 both in
    // memory and in the file.
    ASSERT_TRUE(store.AddOrReplace(R"(<Profile ID="0" Caption="Again" RO="0"/>)"));
    EXPECT_EQ(HeldIds(), (Ids{"7", "0"}));
    EXPECT_EQ(SavedIds(), (Ids{"7", "0"}));
    XmlNode& replaced = *store.Root().Children().back();
    EXPECT_EQ(replaced.GetAttribute("Caption"), "Again");
    // The children every profile has are made when the text lacks them.
    EXPECT_NE(replaced.FindChild("MSO"), nullptr);
    EXPECT_NE(replaced.FindChild("PDF"), nullptr);
    EXPECT_EQ(replaced.Children().size(), 2u);

    ASSERT_TRUE(store.AddOrReplace(R"(<Profile ID="12"><PDF FontsEmbed="0"/></Profile>)"));
    EXPECT_EQ(SavedIds(), (Ids{"7", "0", "12"}));
}

TEST_F(ProfileStoreTest, TextThatIsNoElementLeavesStoreAndFileUnchanged) {
    LoadWith(kTwoProfiles);
    const std::string before = store.ToText();
    const std::string onDisk = readFile(file);
    // A 4 MiB text whose element never closes is one more input that must be refused without
    // touching anything.
    const std::string huge = "<Profile ID=\"1\">" + std::string(4 * 1024 * 1024, 'x');
    for (std::string text : {std::string(), std::string("<Profile ID=\"0\""),
                             std::string("just text"), std::string("<a></b>"), huge}) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(store.AddOrReplace(text));
        EXPECT_EQ(store.ToText(), before);
        EXPECT_EQ(readFile(file), onDisk);
    }
}

TEST_F(ProfileStoreTest, ReplaceAllTakesTheWholeTextOrNothing) {
    LoadWith(kTwoProfiles);
    // The root element's name is free here; its Act attribute makes profile 2 the active one.
    EXPECT_TRUE(store.ReplaceAll(R"(<P Act="2"><Profile ID="2"/><Profile ID="5"/></P>)"));
    EXPECT_EQ(SavedIds(), (Ids{"2", "5"}));
    EXPECT_EQ(ProfileId(store.Active()), 2);

    // A text that fails to parse returns false, and both the tree and the file keep the profiles
    // from before.
    for (const char* bad : {"<P><Profile", "", "not xml"}) {
        EXPECT_FALSE(store.ReplaceAll(bad)) << bad;
        EXPECT_EQ(HeldIds(), (Ids{"2", "5"})) << bad;
        EXPECT_EQ(SavedIds(), (Ids{"2", "5"})) << bad;
    }
}

TEST_F(ProfileStoreTest, AFileThatCannotBeWrittenIsToldAndTheChangeKept) {
    // The folder does not exist, so the save fails: the call still returns true and keeps the new
    // profile, and SaveFailed reports the lost write until a later save succeeds.
    store.Load((dir / "missing" / "profiles.xml").string());
    EXPECT_TRUE(store.AddOrReplace(R"(<Profile ID="1"/>)"));
    EXPECT_TRUE(store.SaveFailed());
    EXPECT_EQ(HeldIds(), Ids{"1"});
    std::filesystem::create_directories(dir / "missing");
    store.ReplaceAll("<Profiles><Profile ID=\"2\"/></Profiles>");
    EXPECT_FALSE(store.SaveFailed());
}

TEST_F(ProfileStoreTest, ActiveProfileFallsBackToTheFirst) {
    LoadWith(kTwoProfiles);
    EXPECT_EQ(store.Active().GetAttribute("Caption"), "Mine");
    struct Case {
        int requested;
        int chosen;
    };
    // Choose and SetActive take the requested ID when a profile has it and otherwise the first
    // profile, here 0, so -1 and 42 both give 0; afterwards Act holds the chosen ID.
    for (Case c : {Case{-1, 0}, Case{7, 7}, Case{0, 0}, Case{42, 0}}) {
        EXPECT_EQ(ProfileId(store.Choose(c.requested)), c.chosen) << c.requested;
        EXPECT_EQ(ProfileId(store.SetActive(c.requested)), c.chosen);
        EXPECT_EQ(store.Root().GetAttributeInt("Act", -9), c.chosen);
    }

    // With no profiles left, Active throws the profile-structure error instead of returning
    // anything.
    store.ReplaceAll("<Profiles Act=\"0\"/>");
    try {
        store.Active();
        FAIL() << "no profile, yet one was chosen";
    } catch (const XmlLogicError& e) {
        EXPECT_STREQ(e.what(), "Wrong profile structure\nError code 0x0000000D");
    }
}

TEST_F(ProfileStoreTest, CopyTakesTheSmallestFreeIdAndIsWritable) {
    LoadWith(R"(<Profiles><Profile ID="0" RO="1"><PDF><Images Quality="80"/></PDF></Profile>
                <Profile ID="1"/><Profile ID="3"/><Profile ID="x"/></Profiles>)");
    // "x" reads as 0, which is taken already.
    EXPECT_EQ(store.NewId(), 2);
    // The copy takes the free ID 2, is made writable with RO 0, keeps the nested settings of its
    // source and is appended last; the source keeps RO 1, and with 0 to 3 taken the next free ID
    // is 4.
    XmlNode& copy = store.Copy(*store.Find(0));
    EXPECT_EQ(copy.GetAttribute("ID"), "2");
    EXPECT_EQ(copy.GetAttribute("RO"), "0");
    EXPECT_EQ(copy.FindPath("PDF/Images")->GetAttribute("Quality"), "80");
    EXPECT_EQ(store.Root().Children().back().get(), &copy);
    EXPECT_EQ(store.Find(0)->GetAttribute("RO"), "1");
    EXPECT_EQ(store.NewId(), 4);
}

TEST_F(ProfileStoreTest, EmptyCaptionTakesTheInterfaceTextsNameOfTheSameId) {
    // The interface texts name profiles under MainSettings/Profiles by ID. Only interface.xml is
    // written, so the texts come from the plain file beside the interface.dat path.
    dir.write("interface.xml", R"(<Corvane><MainSettings><Profiles>
        <Profile ID="0" Caption="Standard"/><Profile ID="7" Caption="Seven"/><Profile Caption="No ID"/>
        </Profiles></MainSettings></Corvane>)");
    InterfaceTexts texts((dir / "interface.dat").string());
    LoadWith(R"(<Profiles><Profile ID="0"/><Profile ID="7" Caption="Own"/>
                <Profile ID="9" Caption=""/><Profile Caption=""/></Profiles>)");
    const auto& p = store.Root().Children();
    // A missing or empty Caption takes the text of the same ID, an own caption wins, and an ID
    // with no entry gives an empty caption.
    EXPECT_EQ(ProfileCaption(*p[0], texts), "Standard");
    EXPECT_EQ(ProfileCaption(*p[1], texts), "Own");
    EXPECT_EQ(ProfileCaption(*p[2], texts), "");
    // Both IDs read as -1 (missing), and -1 names that entry too.
    EXPECT_EQ(ProfileCaption(*p[3], texts), "No ID");
}

TEST(ProfileValues, CodedValues) {
    // ProfileDpi maps the codes 0 to 7 to resolutions and gives 0 for codes outside that range,
    // such as 8 or -1.
    EXPECT_EQ(ProfileDpi(3), 300);
    EXPECT_EQ(ProfileDpi(0), 72);
    EXPECT_EQ(ProfileDpi(7), 4800);
    EXPECT_EQ(ProfileDpi(8), 0);
    EXPECT_EQ(ProfileDpi(-1), 0);
    EXPECT_EQ(ProfilePdfMinorVersion(1), 4);
    EXPECT_EQ(ProfilePdfMinorVersion(0), 3);
}

TEST(InstalledProfiles, FourReadOnlyProfilesNamedByTheInterfaceTexts) {
    ProfileStore store;
    // Reads the installed profiles and interface texts at the paths the CORVANE_PROFILES_FILE and
    // CORVANE_INTERFACE_DIR macros give.
    store.Load(CORVANE_PROFILES_FILE);
    InterfaceTexts texts(std::string(CORVANE_INTERFACE_DIR) + "/interface.dat");
    ASSERT_EQ(store.Root().Children().size(), 4u);
    const char* names[] = {"Standard", "High quality", "Smallest file", "Protected document"};
    for (int id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        XmlNode* profile = store.Find(id);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->GetAttribute("Caption"), "");
        EXPECT_EQ(ProfileCaption(*profile, texts), names[id]);
        EXPECT_EQ(profile->GetAttribute("RO"), "1");
        for (const char* app : {"MSO/Word", "MSO/Excel", "MSO/PowerPoint"})
            EXPECT_NE(profile->FindPath(app), nullptr) << app;
        XmlNode* images = profile->FindPath("PDF/Images");
        ASSERT_NE(images, nullptr);
        EXPECT_NE(ProfileDpi(images->GetAttributeInt("UseDPI", -1)), 0);
        // Compression must lie from kCompressionLossless up to kCompressionNone.
        EXPECT_LE(images->GetAttributeInt("Compression", -1), kCompressionNone);
        EXPECT_GE(images->GetAttributeInt("Compression", -1), kCompressionLossless);
        EXPECT_NE(profile->FindPath("PDF/Watermark/WMPlaceHolders/WMPages"), nullptr);
    }
    // Profile 0 is active as installed; the checks below pin the settings that set profiles 2 and
    // 3 apart.
    EXPECT_EQ(ProfileId(store.Active()), 0);
    EXPECT_EQ(store.Find(2)->FindPath("PDF/Images")->GetAttributeInt("Compression", -1),
              kCompressionJpeg);
    EXPECT_EQ(store.Find(3)->FindPath("MSO/Word")->GetAttribute("Security"), "1");
}
