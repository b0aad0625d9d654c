#include "platform/paths/Paths.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace corvane::platform;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

TEST(Paths, NativePathTurnsEveryBackslashIntoASlash) {
    struct Case {
        const char* system;
        const char* native;
    } cases[] = {
        {"/var/lib\\Corvane\\Data\\preferences.dat", "/var/lib/Corvane/Data/preferences.dat"},
        {"Data\\", "Data/"},
        {"/already/native", "/already/native"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(nativePath(c.system), c.native);
}

TEST(Paths, CommonAppDataFolderPrefersItsVariableThenXdg) {
    {
        ScopedEnv a(kCommonAppDataVariable, "/srv/appdata");
        EXPECT_EQ(commonAppDataFolder(), "/srv/appdata");
    }
    ScopedEnv a(kCommonAppDataVariable, "");
    {
        ScopedEnv x("XDG_DATA_HOME", "/x/data");
        EXPECT_EQ(commonAppDataFolder(), "/x/data");
    }
    ScopedEnv x("XDG_DATA_HOME", "");
    ScopedEnv h("HOME", "/home/u");
    EXPECT_EQ(commonAppDataFolder(), "/home/u/.local/share");
}

TEST(Paths, ModuleFolderIsTheExecutablesFolderWithASeparator) {
    auto folder = moduleFolderOf(reinterpret_cast<const void*>(&nativePath));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(folderExists(folder));
}

TEST(Paths, FolderExistsThroughBackslashPaths) {
    TempDir dir;
    dir.write("Data/x", "");
    EXPECT_TRUE(folderExists(dir.path().string() + "\\Data\\"));
    EXPECT_FALSE(folderExists(dir.path().string() + "\\Missing\\"));
    EXPECT_FALSE(folderExists(""));
}
