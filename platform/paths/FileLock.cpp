#include "platform/paths/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace corvane::platform {

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path,
                                            std::optional<std::chrono::milliseconds> wait,
                                            std::string& error) {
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
        if (::flock(fd.get(), wait ? LOCK_EX | LOCK_NB : LOCK_EX) == 0)
            return std::unique_ptr<FileLock>(new FileLock(fd.release()));
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return fail("cannot lock " + path);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace corvane::platform
