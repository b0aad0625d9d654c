#pragma once
// Replacing a whole file so that it is never seen half written: the bytes go to a new file in the
// same folder, flushed to disk, which is then renamed over the old one, and the folder is flushed
// so the rename itself survives a crash. Every file the system rewrites goes through here.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace corvane::platform {

struct ReplaceFileOptions {
    // The new file's permissions; when negative, an existing file keeps its own and a new file
    // gets 0666 less the umask. The new file is never readable more widely than this on the way.
    int mode = -1;
    // Replace the target of a symbolic link rather than the link itself.
    bool followLinks = false;
};

// False when the file cannot be replaced (the old one stays as it was), with the reason in
// `error` and errno as the failing call left it. An existing path that is not a regular file is
// refused.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string& error,
                           const ReplaceFileOptions& options = {});

} // namespace corvane::platform
