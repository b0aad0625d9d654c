/*
 * Detects when a new PDF lands at one path. The constructor starts an inotify watch on the PDF's
 * folder and records what stood at the path then. Wait polls that watch in short slices, but the
 * decision is always made by stat on the file itself. Events only wake the loop early.
 */
#include "outside/launcher/PdfWatcher.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace corvane::launcher {

PdfWatcher::PdfWatcher(std::filesystem::path pdf)
    : pdf_(std::move(pdf)), inotify_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (inotify_.get() < 0)
        throw std::runtime_error(std::string("cannot watch for the PDF: ") + std::strerror(errno));
    // A bare file name has an empty parent, so the current folder is watched instead.
    const std::string folder = pdf_.parent_path().empty() ? "." : pdf_.parent_path().string();
    if (inotify_add_watch(inotify_.get(), folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        throw std::runtime_error("cannot watch the folder " + folder + ": " + std::strerror(errno));
    // Stored for comparison: if a PDF was already there, only a different inode or a changed
    // modification time counts as new.
    existed_ = ::stat(pdf_.c_str(), &before_) == 0;
}

bool PdfWatcher::Written() const {
    struct stat now {};
    // An empty or non-regular file never counts, even when freshly created.
    if (::stat(pdf_.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_size == 0) return false;
    if (!existed_) return true;
    // Replaced: another file (inode), or the same one changed since the watch began.
    return now.st_ino != before_.st_ino || now.st_mtim.tv_sec != before_.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != before_.st_mtim.tv_nsec;
}

bool PdfWatcher::Wait(std::chrono::milliseconds timeout, const std::function<bool()>& goOn) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        if (Written()) return true;
        // Rounded up, so 0.4 ms left still gives one more 1 ms poll instead of ending early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd watch{inotify_.get(), POLLIN, 0};
        ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 250)));
        // Drain the events: the check above looks at the file itself, which also covers a
        // rename that happened between two checks.
        while (::read(inotify_.get(), buffer, sizeof buffer) > 0) {
        }
        // Even on a cancel, one last look is taken, so a PDF that arrived during the final poll is
        // still reported.
        if (goOn && !goOn()) return Written();
    }
}

} // namespace corvane::launcher
