/*
 * Extracts one entry from a zip archive held in memory through libzip: the buffer is wrapped as a
 * read-only source, entries are scanned in archive order for the first whose name has no
 * separator, and that entry is checked for declared size, encryption and compression support
 * before being read in bounded chunks. The outcome records how far this got: NotArchive when the
 * buffer cannot be opened, NoTopLevelFile once it opens, then Failed or Extracted.
 */
#include "shared/xml/ZipXml.h"

#include <memory>
#include <zip.h>

namespace corvane::xml {

namespace {

struct ArchiveCloser {
    // zip_discard closes the read-only archive without writing anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Example: "report.xml" qualifies, while "docs/report.xml" and "docs/" do not; a null or empty
// name never does.
bool isTopLevelFile(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') return false; // in a folder, or a folder entry itself
    return true;
}

} // namespace

ZipExtraction ExtractFirstTopLevelFile(const void* data, size_t length, const std::string& password,
                                       size_t maxSize) {
    ZipExtraction result;
    zip_error_t error;
    zip_error_init(&error);
    // With freep set to 0 the source never frees `data`, so the caller's buffer must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(data, length, 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return result;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    // A successful open hands the source to the archive; only after a failed open is it freed
    // here.
    if (!archive) {
        zip_source_free(source);
        return result;
    }

    result.outcome = ZipExtraction::Outcome::NoTopLevelFile;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_stat_t stat;
    zip_uint64_t index = 0;
    for (; index < static_cast<zip_uint64_t>(count < 0 ? 0 : count); ++index) {
        if (zip_stat_index(archive.get(), index, 0, &stat) == 0 && isTopLevelFile(stat.name)) break;
    }
    // A negative count runs no iterations and, like a scan that finds nothing, returns
    // NoTopLevelFile.
    if (count < 0 || index >= static_cast<zip_uint64_t>(count)) return result;

    result.name = stat.name;
    auto fail = [&](const std::string& why) {
        result.outcome = ZipExtraction::Outcome::Failed;
        result.bytes.clear();
        result.error = "Cannot extract \"" + result.name + "\" from the zip archive: " + why;
        return result;
    };
    const std::string tooLarge =
        "it is larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > maxSize) return fail(tooLarge);

    // Methods are checked here rather than left to zip_fopen, whose failure for an unknown
    // method loses memory in some libzip versions.
    const bool encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    if (encrypted && !zip_encryption_method_supported(stat.encryption_method, 0))
        return fail("the encryption method is not supported");
    if ((stat.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(stat.comp_method, 0))
        return fail("the compression method is not supported");
    // An entry that is not encrypted is opened below with a null password.
    if (encrypted && password.empty()) return fail("No password provided");

    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index_encrypted(
        archive.get(), index, 0, password.empty() ? nullptr : password.c_str()));
    if (!file) return fail(zip_error_strerror(zip_get_error(archive.get())));

    // Read in pieces and never past the limit: the declared size may lie.
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) return fail(zip_error_strerror(zip_file_get_error(file.get())));
        if (n == 0) break;
        // Checking before appending keeps bytes at or under maxSize, whatever the entry actually
        // inflates to.
        if (result.bytes.size() + static_cast<size_t>(n) > maxSize) return fail(tooLarge);
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    result.outcome = ZipExtraction::Outcome::Extracted;
    return result;
}

} // namespace corvane::xml
