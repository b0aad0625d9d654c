#include "shared/data/ApplicationPaths.h"

#include "platform/paths/Paths.h"

#include <fstream>
#include <iterator>

namespace corvane {

namespace {

// An address inside this library: the module that links it is the deliverable whose folder
// holds "data.dat".
void ModuleAnchor() {}

// The name of the product folder: the whole content of "data.dat" up to its first zero byte.
// The current code page is UTF-8 here, so the bytes are taken as they are.
bool ReadDataName(const std::string& moduleFolder, std::string& name) {
    if (moduleFolder.empty()) return false;
    std::ifstream in(platform::nativePath(moduleFolder + "data.dat"), std::ios::binary);
    if (!in) return false;
    name.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    if (size_t zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
    return true;
}

} // namespace

const ApplicationPaths& ApplicationPaths::Instance() {
    static const ApplicationPaths paths(
        platform::moduleFolderOf(reinterpret_cast<const void*>(&ModuleAnchor)));
    return paths;
}

ApplicationPaths::ApplicationPaths(std::string moduleFolder)
    : moduleFolder_(std::move(moduleFolder)) {
    std::string common = platform::commonAppDataFolder();
    std::string name;
    if (common.empty() || !ReadDataName(moduleFolder_, name)) return;
    std::string root = common + "\\" + name + "\\";
    if (!platform::folderExists(root)) return;
    dataRoot_ = root;
    dataFolder_ = root + "Data\\";
}

std::string ApplicationPaths::Resolve(std::string_view relative) const {
    if (relative.empty()) return {};
    return dataFolder_ + std::string(relative);
}

} // namespace corvane
