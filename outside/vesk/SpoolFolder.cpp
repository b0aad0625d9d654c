#include "outside/vesk/SpoolFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/paths/Paths.h"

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
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        name = "_";
    return root_ / name;
}

std::vector<SpooledJob> SpoolFolder::listJobs(const std::string& printerGuid) const {
    std::vector<SpooledJob> jobs;
    std::error_code ec;
    fs::directory_iterator it(printerFolder(printerGuid), ec);
    if (ec) return jobs;
    for (const auto& entry : it) {
        auto name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_directory(ec)) continue;
        auto props = readProperties(entry.path() / kPropertiesFile);
        if (props.count("ID") == 0) continue;
        jobs.push_back({entry.path(), std::move(props)});
    }
    std::sort(jobs.begin(), jobs.end(), [](const SpooledJob& a, const SpooledJob& b) {
        return a.folder.filename() < b.folder.filename();
    });
    return jobs;
}

std::optional<SpooledJob> SpoolFolder::findJob(const std::string& id) const {
    std::error_code ec;
    fs::directory_iterator printers(root_, ec);
    if (ec) return std::nullopt;
    for (const auto& printer : printers) {
        if (!printer.is_directory(ec)) continue;
        for (auto& job : listJobs(printer.path().filename().string()))
            if (job.properties["ID"] == id) return job;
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
