/*
 * Writes a file atomically and readable by its owner only. The content goes to a uniquely named
 * temporary file beside the target, is flushed, and is renamed over the target. The folder is then
 * flushed too. Any failure removes the temporary file and reports the errno text.
 */
#include "corvane-serv/PrivateFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::serv {

namespace {

// Reads errno, so it has to be called straight after the failing call, before anything else can
// change it.
std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

bool ReplacePrivateFile(const std::string& path, const std::string& content, std::string& error) {
    static std::atomic<unsigned> counter{0};
    // The process id plus a process-wide atomic counter keeps temporary names apart across threads
    // and processes, e.g. "store.xml.new-412-0".
    const std::string temp =
        path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL makes the call fail rather than reuse a leftover file of the same name.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = reason("cannot create " + temp);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0; // whatever the umask
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // An interrupted write is retried, and a partial write continues from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (!ok) {
        error = reason("cannot write " + temp);
    } else if (::fsync(fd) != 0) {
        ok = false;
        error = reason("cannot flush " + temp);
    }
    // close is always called, but its failure only counts when nothing failed before, so the first
    // reason is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = reason("cannot close " + temp);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = reason("cannot replace " + path);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace corvane::serv
