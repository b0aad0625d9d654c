#pragma once
// Whole-file reading and replacing for XML documents.

#include <cstddef>
#include <string>

namespace corvane::xml {

// Reads the regular file at `path` (a path of this platform) into `content`. False, with the
// reason in `error`, when it cannot be opened or read, is not a regular file, is empty, or holds
// more than `maxSize` bytes.
bool ReadWholeFile(const std::string& path, size_t maxSize, std::string& content,
                   std::string& error);

// Replaces the file at `path` by `content`: the bytes go to a new file in the same folder, which
// then takes the place of the old one, so that the file is never left half written. An existing
// file keeps its permissions; a link is followed. False when the new file cannot be written.
bool ReplaceFile(const std::string& path, const std::string& content);

} // namespace corvane::xml
