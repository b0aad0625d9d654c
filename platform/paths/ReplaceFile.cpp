#include "platform/paths/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

bool fail(std::string& error, const std::string& what) {
    const int err = errno;
    error = what + ": " + std::strerror(err);
    errno = err;
    return false;
}

std::string resolveLink(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

mode_t currentUmask() {
    // The umask can only be read by setting it; this is done once, before any thread needs it.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string& error,
                           const ReplaceFileOptions& options) {
    static std::atomic<unsigned> counter{0};
    const std::string target = options.followLinks ? resolveLink(path) : path;
    struct stat old;
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        errno = EISDIR;
        error = target + ": not a regular file";
        return false;
    }
    const mode_t mode = options.mode >= 0 ? static_cast<mode_t>(options.mode)
                        : hadOld          ? (old.st_mode & 07777)
                                          : (0666 & ~currentUmask());

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + ".new-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        // Owner-only until the final permissions are set, so private content never shows.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return fail(error, "cannot create " + temp);
    }
    if (fd < 0) return fail(error, "cannot create " + temp);

    bool ok = true;
    std::string what;
    for (size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            what = "cannot write " + temp;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && ::fchmod(fd, mode) != 0) ok = false, what = "cannot set the permissions of " + temp;
    if (ok && ::fsync(fd) != 0) ok = false, what = "cannot flush " + temp;
    if (::close(fd) != 0 && ok) ok = false, what = "cannot close " + temp;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0)
        ok = false, what = "cannot replace " + target;
    if (!ok) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return fail(error, what);
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace corvane::platform
