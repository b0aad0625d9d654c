#pragma once
// Writing a whole file, under the one rule that every file the system writes follows:
// - a symbolic link (or a chain of them) stands for the file it points to, and that file is
//   written, even when it does not exist yet;
// - a regular file, or none, is replaced so that it is never seen half written: the bytes go to a
//   staging file beside it, flushed to disk, which is then renamed over the old one, and the
//   folder is flushed so the rename itself survives a crash;
// - a character device or a pipe gets the bytes written into it, when the caller allows it (a
//   PDF sent to /dev/stdout or into a pipe); otherwise it is refused, and so are folders, sockets
//   and block devices. Nothing that is not a regular file is ever renamed over.

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace corvane::platform {

struct ReplaceFileOptions {
    // The new file's permissions; when negative, an existing file keeps its own and a new file
    // gets 0666 less the umask. The new file is never readable more widely than this on the way.
    int mode = -1;
    // Write into a character device or a pipe at the path instead of refusing it.
    bool writeIntoDevices = false;
};

// One file being written: the caller writes the whole content to the staging file (through its
// descriptor or by its name), then Commit puts it in place. A replacement that is destroyed
// without a successful Commit removes its staging file and leaves the target as it was.
class FileReplacement {
public:
    // Decides where the content of `path` goes. Null when the rule refuses the path or no staging
    // file can be made: `error` says why and errno is set (EISDIR for a folder, EINVAL for any
    // other node that is not a regular file, else the failing call's).
    static std::unique_ptr<FileReplacement> Begin(const std::string& path, std::string& error,
                                                  const ReplaceFileOptions& options = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the content goes first: a new file of its own, open for writing and empty.
    const std::string& StagingPath() const { return staging_; }
    int Descriptor() const { return fd_; }
    // Whether Commit writes into a device or a pipe rather than replacing a file.
    bool WritesIntoDevice() const { return device_; }
    // The file that is replaced (links followed), or the device or pipe written into.
    const std::string& Target() const { return target_; }

    // Puts the staged content in place. False, with `error` and errno, when it could not be: a
    // file is then as it was; a device or a pipe may have had part of the bytes.
    bool Commit(std::string& error);

private:
    FileReplacement() = default;
    bool CommitIntoDevice(std::string& error);
    bool CommitByRename(std::string& error);

    std::string given_; // the path as the caller named it
    std::string target_;
    std::string staging_;
    int fd_ = -1;
    int mode_ = -1;
    bool device_ = false;
    bool done_ = false;
};

// Writes `content` to `path` under the rule above. False when nothing could be written (an old
// file stays as it was), with the reason in `error` and errno as the failing call left it.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string& error,
                           const ReplaceFileOptions& options = {});

// Removes what processes that ended without finishing left beside the `targets`: the staging
// files of replacements they had begun. Files of processes still running, and files that are not
// this user's, are kept. Each folder is read once. Returns the paths removed.
std::vector<std::string> RemoveAbandonedStagingFiles(const std::vector<std::string>& targets);

} // namespace corvane::platform
