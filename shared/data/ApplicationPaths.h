#pragma once
// Where a deliverable finds its shared data: its own folder, the data root named by "data.dat"
// beside it under the machine-wide application-data folder, and the Data folder below that.
//
// The paths are system paths joined with backslashes ("...\Corvane\Data\"); they become paths of
// this platform only at the file-system boundary (platform::nativePath).

#include <string>
#include <string_view>

namespace corvane {

class ApplicationPaths {
public:
    // The paths of the deliverable that holds this code, computed on first use and kept for the
    // life of the process.
    static const ApplicationPaths& Instance();

    // The paths of a deliverable whose folder is `moduleFolder` (ending with a separator).
    explicit ApplicationPaths(std::string moduleFolder);

    // The deliverable's own folder, ending with a separator.
    const std::string& ModuleFolder() const { return moduleFolder_; }
    // Application-data folder + "\" + content of "data.dat" + "\"; empty when "data.dat" is
    // missing or that folder does not exist.
    const std::string& DataRoot() const { return dataRoot_; }
    // DataRoot() + "Data\"; empty when the data root is empty.
    const std::string& DataFolder() const { return dataFolder_; }

    // A data file's path: the Data folder followed by `relative`, without any separator added or
    // removed. Empty when `relative` is empty (the item is not configured).
    std::string Resolve(std::string_view relative) const;

private:
    std::string moduleFolder_;
    std::string dataRoot_;
    std::string dataFolder_;
};

} // namespace corvane
