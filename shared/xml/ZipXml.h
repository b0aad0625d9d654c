#pragma once
// Documents stored as zip archives: the first file at the archive's top level holds the XML text.

#include <cstddef>
#include <string>

namespace corvane::xml {

struct ZipExtraction {
    enum class Outcome {
        NotArchive,     // the bytes are not a zip archive
        NoTopLevelFile, // an archive, but its top level holds no file
        Extracted,      // `bytes` holds the first top-level file
        Failed,         // that file could not be read; `error` says why
    };
    Outcome outcome = Outcome::NotArchive;
    std::string name; // the entry's name in the archive
    std::string bytes;
    std::string error;
};

// Opens `data` as a zip archive and extracts the first top-level file (a file not in a folder, in
// archive order), decrypting it with `password` when it is encrypted. A file larger than
// `maxSize` bytes, by its declared or by its actual size, is refused.
ZipExtraction ExtractFirstTopLevelFile(const void* data, size_t length, const std::string& password,
                                       size_t maxSize);

} // namespace corvane::xml
