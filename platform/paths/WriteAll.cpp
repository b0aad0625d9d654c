/*
 * Writes byte strings and whole files to descriptors without losing bytes to short or interrupted
 * writes. WriteAll calls write until every byte is taken, retrying on EINTR and turning a write of
 * zero bytes into EIO. For the length of the call, a NoBrokenPipeSignal guard blocks SIGPIPE on
 * this thread. CopyAll reads its source with pread from offset zero in 64 KiB pieces, so the
 * source's own offset is neither used nor moved, and passes each piece to WriteAll.
 */
#include "platform/paths/WriteAll.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

// Keeps SIGPIPE from this thread while it lives; one raised meanwhile by our own write is taken
// back, so only the EPIPE of the write tells of it.
class NoBrokenPipeSignal {
public:
    NoBrokenPipeSignal() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Checked before blocking: a SIGPIPE that is already pending was not raised by this write,
        // so the destructor consumes one only when none was pending here.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoBrokenPipeSignal() {
        if (broken && !wasPending_) {
            const timespec now{0, 0};
            const int err = errno;
            // A zero timeout makes sigtimedwait a poll that never waits; errno is saved so the
            // caller still sees the write's EPIPE.
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
            errno = err;
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    bool broken = false;

private:
    sigset_t pipe_, old_;
    bool wasPending_ = false;
};

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    NoBrokenPipeSignal guard;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            guard.broken = errno == EPIPE;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool CopyAll(int from, int to) {
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
        at += n;
    }
}

} // namespace corvane::platform
