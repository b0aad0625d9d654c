// The data layout the build makes (CORVANE_DATA_BUILD_DIR): data.dat, the Data folder with
// preferences.dat and the localisation archive built from interface.xml, read the way a
// deliverable reads it.

#include "platform/paths/Paths.h"
#include "platform/storage/CompoundFile.h"
#include "shared/data/DataArchive.h"
#include "shared/data/InterfaceTexts.h"
#include "shared/preferences/Preferences.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

namespace {

// A copy of the built layout, so that Preferences writing back touches only the copy.
struct InstalledData {
    TempDir dir;
    ApplicationPaths paths{""};
    InstalledData() {
        std::filesystem::copy(CORVANE_DATA_BUILD_DIR, dir.path(),
                              std::filesystem::copy_options::recursive);
        ScopedEnv common(platform::kCommonAppDataVariable, dir.path().string());
        paths = ApplicationPaths(dir.path().string() + "/");
    }
};

} // namespace

TEST(InstalledData, EveryPreferenceHasAnInstalledValue) {
    InstalledData data;
    ASSERT_NE(data.paths.DataFolder(), "") << "data.dat does not name the built product folder";
    Preferences prefs(data.paths);
    for (auto key :
         {prefkeys::kDataBasePath, prefkeys::kDataBaseCache, prefkeys::kPrinterGuid,
          prefkeys::kWaitTime, prefkeys::kProfilesPath, prefkeys::kLocalization,
          prefkeys::kInterfaceDir, prefkeys::kInterfaceFile, prefkeys::kHelp, prefkeys::kStdStamps,
          prefkeys::kStdColors, prefkeys::kStdForms, prefkeys::kStdComments, prefkeys::kPreview})
        EXPECT_NE(prefs.Get(key), "") << key;
    EXPECT_EQ(prefs.GetWaitTime(), 30000u);
    for (auto folder : {prefs.GetStdStampsPath(), prefs.GetStdColorsPath(), prefs.GetStdFormsPath(),
                        prefs.GetStdCommentsPath()})
        EXPECT_TRUE(platform::folderExists(folder)) << folder;
    EXPECT_NE(prefs.GetDefColor(), 0u);
    EXPECT_NE(prefs.GetFileNameSettings(), "");
    XmlNode* live = prefs.Document().GetRoot()->FindChild("LiveUpdate");
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->HasAttribute("Program"));
    EXPECT_TRUE(live->HasAttribute("ScriptPath"));
}

TEST(InstalledData, TextsComeFromTheEncryptedArchive) {
    InstalledData data;
    std::string archivePath;
    {
        Preferences prefs(data.paths);
        archivePath = prefs.GetLocalizationPath();
    }
    auto archive = platform::CompoundFile::open(platform::nativePath(archivePath));
    EXPECT_EQ(archive.rootStateBits() & kDataArchiveEncrypted, kDataArchiveEncrypted);
    auto raw = archive.readStream("interface.xml");
    EXPECT_NE(std::string(raw.begin(), raw.begin() + 5), "<?xml");

    // No plain interface.xml beside the archive: the texts can only come from the archive.
    ASSERT_FALSE(std::filesystem::exists(
        std::filesystem::path(platform::nativePath(archivePath)).parent_path() / "interface.xml"));
    InterfaceTexts texts(archivePath);
    EXPECT_NE(texts.Lookup("MainSettings\\Service\\Caption"), "");
    EXPECT_NE(texts.Lookup("MainSettings\\Application\\Caption"), "");
}
