#include "outside/vesk/SpoolFolder.h"

#include "platform/paths/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace corvane::vesk {

namespace fs = std::filesystem;

SpoolFolder SpoolFolder::Default() {
    if (const char* dir = std::getenv(kSpoolFolderVariable); dir && *dir) return SpoolFolder(dir);
    return SpoolFolder(fs::path(platform::commonAppDataFolder()) / "vesk-spool");
}

SpoolFolder::SpoolFolder(fs::path root) : root_(std::move(root)) {}

fs::path SpoolFolder::printerFolder(const std::string& printerGuid) const {
    // GUID texts compare without regard to case; the folder always carries the upper-case form.
    std::string name = printerGuid;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
        name == "..")
        name = "_";
    return root_ / name;
}

namespace {

// The identifier a complete job's folder name carries after its completion stamp; empty for
// hidden folders (jobs being spooled or deleted) and names of any other form.
std::string jobIdOf(const std::string& folderName) {
    if (folderName.empty() || folderName[0] == '.') return {};
    const auto dash = folderName.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == folderName.size()) return {};
    return folderName.substr(dash + 1);
}

// A complete job's folder: named as such, holding a properties file. No file is opened, so a
// listing stays cheap however many jobs wait.
bool isJobFolder(const fs::directory_entry& entry, const std::string& name) {
    std::error_code ec;
    return !jobIdOf(name).empty() && entry.is_directory(ec) &&
           fs::is_regular_file(entry.path() / SpoolFolder::kPropertiesFile, ec);
}

// The folders of complete jobs in `printer`, by name, which is the order they were completed in.
std::vector<fs::path> jobFolders(const fs::path& printer) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(printer, ec);
    if (ec) return {};
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        if (isJobFolder(entry, name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    std::vector<fs::path> folders;
    folders.reserve(names.size());
    for (const auto& name : names)
        folders.push_back(printer / name);
    return folders;
}

// The job in `folder`. Its identifier is the one its folder name carries, so that every job a
// listing gives can be found, whatever its properties file says.
SpooledJob readJob(const fs::path& folder) {
    auto props = readProperties(folder / SpoolFolder::kPropertiesFile);
    props["ID"] = jobIdOf(folder.filename().string());
    return SpooledJob{folder, std::move(props)};
}

} // namespace

std::vector<SpooledJob> SpoolFolder::listJobs(const std::string& printerGuid) const {
    std::vector<SpooledJob> jobs;
    for (const auto& folder : jobFolders(printerFolder(printerGuid)))
        jobs.push_back(readJob(folder));
    return jobs;
}

std::vector<std::string> SpoolFolder::listJobIds(const std::string& printerGuid) const {
    std::vector<std::string> ids;
    for (const auto& folder : jobFolders(printerFolder(printerGuid)))
        ids.push_back(jobIdOf(folder.filename().string()));
    return ids;
}

std::optional<SpooledJob> SpoolFolder::findJob(const std::string& id) const {
    if (id.empty()) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator printers(root_, ec);
    if (ec) return std::nullopt;
    for (const auto& printer : printers) {
        if (!printer.is_directory(ec)) continue;
        fs::directory_iterator jobs(printer.path(), ec);
        if (ec) continue;
        for (const auto& entry : jobs) {
            const std::string name = entry.path().filename().string();
            if (jobIdOf(name) == id && isJobFolder(entry, name)) return readJob(entry.path());
        }
    }
    return std::nullopt;
}

std::string SpoolFolder::pageFileName(int page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%04d.emf", page);
    return name;
}

std::map<std::string, std::string> readProperties(const fs::path& file) {
    std::map<std::string, std::string> props;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) props[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return props;
}

void writeProperties(const fs::path& file, const std::map<std::string, std::string>& properties) {
    std::ofstream out(file, std::ios::trunc);
    for (const auto& [name, value] : properties) {
        // A line break in a value would start a new property; document names may hold any text.
        std::string clean = value;
        std::replace(clean.begin(), clean.end(), '\n', ' ');
        std::replace(clean.begin(), clean.end(), '\r', ' ');
        out << name << '=' << clean << '\n';
    }
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace corvane::vesk
