#pragma once
// The spool folder: one sub-folder per printer (named by its GUID), one folder per job below it
// holding "job.properties" and the page files "page-0001.emf", "page-0002.emf", …
//
// A job folder gets its final name only when every page is written (it is built under a hidden
// name and renamed), so whoever lists the spool never sees half a job. Final names start with the
// moment the job was completed followed by "-" and the job's identifier ("<stamp>-<ID>"), so
// listing in name order lists the oldest job first, and a job is found by its name alone.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::vesk {

// Environment variable naming the spool folder (tests use a temporary one).
inline constexpr const char* kSpoolFolderVariable = "VESK_SPOOL_DIR";

struct SpooledJob {
    std::filesystem::path folder;
    std::map<std::string, std::string> properties; // "ID", "TotalPages", "Printer", "Document"
};

class SpoolFolder {
public:
    // The folder named by VESK_SPOOL_DIR, otherwise "vesk-spool" under the common data folder.
    static SpoolFolder Default();
    explicit SpoolFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path printerFolder(const std::string& printerGuid) const;

    // The complete jobs of one printer, oldest first.
    std::vector<SpooledJob> listJobs(const std::string& printerGuid) const;
    // Their identifiers only, read from the folder names (no job's files are opened).
    std::vector<std::string> listJobIds(const std::string& printerGuid) const;
    // The complete job with this identifier, whatever its printer.
    std::optional<SpooledJob> findJob(const std::string& id) const;

    static std::string pageFileName(int page);
    static constexpr const char* kPropertiesFile = "job.properties";

private:
    std::filesystem::path root_;
};

// Reads "Name=Value" lines; lines without "=" are ignored.
std::map<std::string, std::string> readProperties(const std::filesystem::path& file);
void writeProperties(const std::filesystem::path& file,
                     const std::map<std::string, std::string>& properties);

} // namespace corvane::vesk
