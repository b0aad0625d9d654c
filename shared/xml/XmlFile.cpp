/*
 * Reads a whole regular file into memory with one open and one fstat, refusing anything that is
 * not a regular file, is empty or is over the size cap before allocating, then fills the buffer in
 * a read loop.
 */
#include "shared/xml/XmlFile.h"

#include "platform/paths/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::xml {

using platform::FileDescriptor;

bool ReadWholeFile(const std::string& path, size_t maxSize, std::string& content,
                   std::string& error) {
    content.clear();
    // Not blocking at open keeps a named pipe from stalling the reader; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    // A failed open also lands here, so errno and the message come from open itself.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "Not a regular file";
        return false;
    }
    if (st.st_size == 0) {
        error = "The file is empty";
        return false;
    }
    // The message rounds down to whole MiB: a cap of 1.5 MiB is reported as "1 MiB".
    if (static_cast<unsigned long long>(st.st_size) > maxSize) {
        error = "The file is larger than " + std::to_string(maxSize / (1024 * 1024)) + " MiB";
        return false;
    }
    content.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::read(fd.get(), content.data() + done, content.size() - done);
        // Interrupted reads are retried; reaching end of file before st_size bytes counts as
        // failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "The file was shorter than its size";
            content.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace corvane::xml
