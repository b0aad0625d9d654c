/*
 * Keeps bytes in one unnamed temporary file. Each append writes its chunk at the running end under
 * a mutex and returns the chunk's offset and length. read fetches any part of such a range back
 * with positional I/O. Reads take no lock, since pread uses no shared file position.
 */
#include "outside/pdf/detail/Spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace pdf::detail {

namespace {

std::runtime_error failure(const char* what)
{
    return std::runtime_error(std::string(what) + " the temporary page file: " + std::strerror(errno));
}

} // namespace

Spool::Spool()
{
    FILE* f = std::tmpfile();
    if (!f)
        throw failure("cannot create");
    // A raw descriptor lets pread and pwrite address offsets directly, with no stdio buffer or
    // seek shared between callers.
    fd_ = ::dup(::fileno(f));
    std::fclose(f); // the duplicate keeps the unlinked file open
    if (fd_ < 0)
        throw failure("cannot open");
}

Spool::~Spool()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Spool::Ref Spool::append(std::string_view bytes)
{
    std::lock_guard lock(mutex_);
    // end_ moves only after every byte is written, so an append that throws leaves it unchanged
    // and the next append writes over the partial bytes.
    const Ref ref{end_, bytes.size()};
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(end_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte result counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            throw failure("cannot write");
        done += size_t(n);
    }
    end_ += bytes.size();
    return ref;
}

size_t Spool::read(const Ref& ref, uint64_t from, char* buffer, size_t size) const
{
    if (from >= ref.length)
        return 0;
    // Clamped to what is left of the range: length 10, from 6 and size 8 read 4 bytes.
    size = size_t(std::min<uint64_t>(size, ref.length - from));
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, buffer + done, size - done, off_t(ref.offset + from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw failure("cannot read");
        done += size_t(n);
    }
    return size;
}

std::string Spool::read(const Ref& ref) const
{
    std::string out(size_t(ref.length), '\0');
    read(ref, 0, out.data(), out.size());
    return out;
}

} // namespace pdf::detail
