/*
 * Takes an exclusive flock on a lock file it opens, creating it if needed. When a wait is given,
 * it retries a non-blocking lock every 20 ms until the deadline; without one, it blocks. Note and
 * SetNote read and replace the file's text through the same locked descriptor.
 */
#include "platform/paths/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace corvane::platform {

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path,
                                            std::optional<std::chrono::milliseconds> wait,
                                            std::string& error) {
    // Saves errno before strerror and the string building can change it, then restores it for the
    // caller.
    auto fail = [&](const std::string& what) {
        const int err = errno;
        error = what + ": " + std::strerror(err);
        errno = err;
        return nullptr;
    };
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) return fail("cannot open " + path);
    const auto until =
        std::chrono::steady_clock::now() + wait.value_or(std::chrono::milliseconds(0));
    for (;;) {
        // With a wait of zero, the deadline is now, so the first EWOULDBLOCK fails at once.
        if (::flock(fd.get(), wait ? LOCK_EX | LOCK_NB : LOCK_EX) == 0)
            return std::unique_ptr<FileLock>(new FileLock(fd.release()));
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return fail("cannot lock " + path);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string FileLock::Note() const {
    std::string text;
    char buffer[256];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        // Stops at end of file, on a read error, or once more than 4096 bytes are collected.
        if (n <= 0 || text.size() > 4096) return text;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

bool FileLock::SetNote(std::string_view text) {
    // Truncating first leaves no tail when the new text is shorter.
    if (::ftruncate(fd_.get(), 0) != 0) return false;
    return text.empty() ||
           ::pwrite(fd_.get(), text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

} // namespace corvane::platform
