/*
 * Checks the path helpers: nativePath swapping backslashes for slashes, the lookup order for the
 * shared data folder, the folder of the module holding a given address, and folderExists on
 * backslash paths. It then checks that FileLock admits one holder at a time, lets a waiting caller
 * in once the holder lets go, and keeps a note that outlives its holder.
 */
#include "platform/paths/Paths.h"

#include "platform/paths/FileLock.h"
#include "support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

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
    for (const auto& c : cases)
        EXPECT_EQ(nativePath(c.system), c.native);
}

TEST(Paths, CommonAppDataFolderPrefersItsVariableThenXdg) {
    {
        ScopedEnv a(kCommonAppDataVariable, "/srv/appdata");
        EXPECT_EQ(commonAppDataFolder(), "/srv/appdata");
    }
    // An empty value counts as unset, so the lookup falls through to XDG_DATA_HOME, and with that
    // empty too, to HOME plus ".local/share".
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
    // Any address inside the test executable will do; the address of nativePath is used.
    auto folder = moduleFolderOf(reinterpret_cast<const void*>(&nativePath));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(folderExists(folder));
}

TEST(Paths, FolderExistsThroughBackslashPaths) {
    TempDir dir;
    dir.write("Data/x", "");
    // Backslashes, a trailing one included, are turned into slashes before the check, and an empty
    // path is not a folder.
    EXPECT_TRUE(folderExists(dir.path().string() + "\\Data\\"));
    EXPECT_FALSE(folderExists(dir.path().string() + "\\Missing\\"));
    EXPECT_FALSE(folderExists(""));
}

TEST(FileLock, OneHolderAtATimeAndAWaiterGetsItWhenReleased) {
    TempDir dir;
    const std::string path = (dir / "data.lock").string();
    std::string error;
    // No wait limit is given for the first holder, and the lock is free, so it succeeds at once.
    auto first = FileLock::Acquire(path, std::nullopt, error);
    ASSERT_TRUE(first) << error;

    // Another holder (another open of the file, as another process would be) is refused.
    EXPECT_FALSE(FileLock::Acquire(path, std::chrono::milliseconds(0), error));
    // A zero wait tries once and fails with EWOULDBLOCK in errno and an error text naming the
    // path.
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_NE(error.find("cannot lock " + path), std::string::npos) << error;
    EXPECT_FALSE(FileLock::Acquire(path, std::chrono::milliseconds(100), error));

    // A waiter gets the lock once the holder lets go within its wait.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Dropping the only handle releases the lock while the main thread is already waiting in
        // the next Acquire.
        first.reset();
    });
    ASSERT_TRUE(first->SetNote("pid 12345"));
    ASSERT_TRUE(first->SetNote("pid 42")); // replaces, never appends
    // Waits up to 60 seconds, far beyond the 100 ms the releasing thread sleeps first.
    auto second = FileLock::Acquire(path, std::chrono::seconds(60), error);
    release.join();
    ASSERT_TRUE(second) << error;
    // A holder that let go without clearing its note leaves it for the next one.
    EXPECT_EQ(second->Note(), "pid 42");
    ASSERT_TRUE(second->SetNote(""));
    EXPECT_EQ(second->Note(), "");

    // A lock file in a folder that does not exist fails at open rather than at locking.
    EXPECT_FALSE(FileLock::Acquire((dir / "missing/data.lock").string(), std::nullopt, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}
