#include "platform/paths/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace corvane::platform {

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "";
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell assignment of a quoted path
// that is absolute or starts with $HOME.
std::string DocumentsEntry(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"') {
            const size_t end = value.find('"', 1);
            value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        }
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            value = home + value.substr(5);
        }
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // A documents folder equal to the home folder means "not set" to the desktop.
        if (value.empty() || value.front() != '/' || value == home) return {};
        return value;
    }
    return {};
}

} // namespace

std::string documentsFolder() {
    const std::string home = Home();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configFolder =
        config && *config ? config : (home.empty() ? "" : home + "/.config");
    std::string folder;
    if (!configFolder.empty()) folder = DocumentsEntry(configFolder + "/user-dirs.dirs", home);
    if (folder.empty()) {
        if (home.empty()) return {};
        folder = home + "/Documents";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

} // namespace corvane::platform
