#include "platform/paths/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>
#include <link.h>

namespace corvane::platform {

std::string commonAppDataFolder() {
    if (const char* dir = std::getenv(kCommonAppDataVariable); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return {};
}

std::string modulePathOf(const void* addressInModule) {
    Dl_info info{};
    link_map* module = nullptr;
    if (!dladdr1(addressInModule, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP)) return {};
    std::error_code ec;
    // The program itself has no file name in its link map, and the loader answers with the
    // name it was started by (a bare name found on PATH, or one relative to the folder it was
    // started in): the kernel's link to the running file is the one to trust.
    if (module && (!module->l_name || !*module->l_name)) {
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) return self.string();
    }
    if (!info.dli_fname || !*info.dli_fname) return {};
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
