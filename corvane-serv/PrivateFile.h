#pragma once
// Files that hold secrets (the meta-job store carries passwords): written whole and readable by
// their owner only.

#include <string>

namespace corvane::serv {

// Replaces the file at `path` (a path of this platform) by `content`: a new file with mode 0600
// is written and flushed in the same folder and renamed over the old one, so the file is never
// half written and never readable by others, not even for a moment. False, with the reason in
// `error`, when that fails; the old file is then left as it was.
bool ReplacePrivateFile(const std::string& path, const std::string& content, std::string& error);

} // namespace corvane::serv
