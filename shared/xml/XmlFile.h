#pragma once
// Whole-file reading for XML documents (replacing is platform::ReplaceFileAtomically).

#include <cstddef>
#include <string>

namespace corvane::xml {

// Reads the regular file at `path` (a path of this platform) into `content`. False, with the
// reason in `error`, when it cannot be opened or read, is not a regular file, is empty, or holds
// more than `maxSize` bytes.
bool ReadWholeFile(const std::string& path, size_t maxSize, std::string& content,
                   std::string& error);

} // namespace corvane::xml
