/*
 * Checks how ApplicationPaths derives its folders. The data root follows the exact bytes of
 * "data.dat" up to a zero byte, and a missing file or application-data folder gives empty folders.
 * Resolve only concatenates, and Instance is a single object for this executable's folder.
 */
#include "shared/data/ApplicationPaths.h"

#include "DataLayout.h"

#include <gtest/gtest.h>

using corvane::ApplicationPaths;
using corvane::test::DataLayout;
using corvane::test::ScopedEnv;

TEST(ApplicationPaths, DataFolderFollowsDataDat) {
    using namespace std::string_literals;
    struct Case {
        std::string dataDat;
        bool found;
    } cases[] = {
        {"Corvane", true},      {"Corvane\0ignored after the zero byte"s, true},
        {"Corvane\n", false},                         // every byte is part of the name
        {"Corvane\r\n", false}, {"Elsewhere", false}, // names a folder that does not exist
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDat);
        DataLayout layout(c.dataDat);
        auto paths = layout.paths();
        EXPECT_EQ(paths.ModuleFolder(), layout.moduleFolder);
        if (c.found) {
            EXPECT_EQ(paths.DataRoot(), layout.commonFolder + "\\Corvane\\");
            EXPECT_EQ(paths.DataFolder(), layout.commonFolder + "\\Corvane\\Data\\");
        } else {
            EXPECT_EQ(paths.DataRoot(), "");
            EXPECT_EQ(paths.DataFolder(), "");
        }
    }
}

TEST(ApplicationPaths, NoDataDatOrNoApplicationDataFolderGivesNoDataFolder) {
    DataLayout layout;
    std::filesystem::remove(layout.dir / "bin/data.dat");
    EXPECT_EQ(layout.paths().DataFolder(), "");

    DataLayout other;
    // With these three variables emptied together, the constructor has no application-data folder
    // to use.
    ScopedEnv none(corvane::platform::kCommonAppDataVariable, "");
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "");
    EXPECT_EQ(ApplicationPaths(other.moduleFolder).DataFolder(), "");
}

TEST(ApplicationPaths, ResolveConcatenatesOntoTheDataFolder) {
    DataLayout layout;
    auto paths = layout.paths();
    EXPECT_EQ(paths.Resolve("profiles.xml"), paths.DataFolder() + "profiles.xml");
    EXPECT_EQ(paths.Resolve("Help\\index.html"), paths.DataFolder() + "Help\\index.html");
    EXPECT_EQ(paths.Resolve(""), "");
    // Without a Data folder a value stays a bare relative name.
    EXPECT_EQ(DataLayout("Missing").paths().Resolve("profiles.xml"), "profiles.xml");
}

namespace {
// Its address lies inside this test executable, so the folder of the module holding it is the
// folder Instance must report.
void FunctionInThisExecutable() {}
} // namespace

TEST(ApplicationPaths, InstanceIsTheLinkingDeliverablesFolderAndStaysTheSame) {
    const auto& paths = ApplicationPaths::Instance();
    EXPECT_EQ(&paths, &ApplicationPaths::Instance());
    EXPECT_EQ(paths.ModuleFolder(), corvane::platform::moduleFolderOf(
                                        reinterpret_cast<const void*>(&FunctionInThisExecutable)));
}
