#include "platform/paths/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>

namespace corvane::platform {

std::string commonAppDataFolder() {
    if (const char* dir = std::getenv(kCommonAppDataVariable); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return {};
}

std::string modulePathOf(const void* addressInModule) {
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname || !*info.dli_fname) return {};
    std::error_code ec;
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) file = std::filesystem::absolute(info.dli_fname, ec);
    if (ec) return {};
    return file.string();
}

std::string moduleFolderOf(const void* addressInModule) {
    const std::string path = modulePathOf(addressInModule);
    if (path.empty()) return {};
    auto folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string nativePath(std::string_view systemPath) {
    std::string out(systemPath);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool folderExists(std::string_view systemPath) {
    std::error_code ec;
    return !systemPath.empty() && std::filesystem::is_directory(nativePath(systemPath), ec);
}

} // namespace corvane::platform
