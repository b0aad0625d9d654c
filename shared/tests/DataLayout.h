#pragma once
// A deliverable's folder with "data.dat" and a machine-wide application-data folder holding the
// product folder it names, all in a temporary folder.

#include "platform/paths/Paths.h"
#include "shared/data/ApplicationPaths.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::test {

struct DataLayout {
    TempDir dir;
    std::string moduleFolder = (dir / "bin").string() + "/";
    std::string commonFolder = (dir / "common").string();

    // Writes "data.dat" with `dataName` and creates the product folder "Corvane" with its Data
    // folder.
    explicit DataLayout(std::string_view dataName = "Corvane") {
        dir.write("bin/data.dat", dataName);
        std::filesystem::create_directories(dir / "common/Corvane/Data");
    }
    std::filesystem::path dataFolder() const { return dir / "common/Corvane/Data"; }
    // The paths of a deliverable in the module folder, with the application-data folder above.
    ApplicationPaths paths() const {
        ScopedEnv common(platform::kCommonAppDataVariable, commonFolder);
        return ApplicationPaths(moduleFolder);
    }
};

} // namespace corvane::test
