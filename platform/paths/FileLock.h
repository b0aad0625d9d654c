#pragma once
// An exclusive advisory lock on a file, held until the object is destroyed: processes that share
// a resource (a registry hive, an installation's data) take turns through it. The lock file is
// created owner-only when missing and is never removed, so every holder locks the same file.

#include "platform/paths/FileDescriptor.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

class FileLock {
public:
    // Locks `path`, waiting at most `wait` while another holds it (as long as it takes when not
    // given). Null when the lock could not be had: `error` then says why, and errno is the
    // failing call's (EWOULDBLOCK when the wait ran out).
    static std::unique_ptr<FileLock> Acquire(const std::string& path,
                                             std::optional<std::chrono::milliseconds> wait,
                                             std::string& error);

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // A short text the holder keeps in the lock file (who holds it); what a holder that ended
    // without clearing it left stays there for the next one to read.
    std::string Note() const;
    // Replaces the text; an empty one clears it. False with errno when it cannot be written.
    bool SetNote(std::string_view text);

private:
    explicit FileLock(int fd) : fd_(fd) {}
    FileDescriptor fd_; // closing it releases the lock
};

} // namespace corvane::platform
