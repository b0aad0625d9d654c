#include "outside/pdf/detail/Spool.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <qpdf/Pipeline.hh>

namespace pdf::detail {

namespace {

std::runtime_error failure(const char* what)
{
    return std::runtime_error(std::string(what) + " the temporary page file: " + std::strerror(errno));
}

class SpooledBytes : public QPDFObjectHandle::StreamDataProvider {
public:
    SpooledBytes(const Spool& spool, Spool::Ref ref) : spool_(spool), ref_(ref) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override { spool_.copyTo(ref_, *pipeline); }

private:
    const Spool& spool_;
    Spool::Ref ref_;
};

} // namespace

std::shared_ptr<QPDFObjectHandle::StreamDataProvider> Spool::provider(const Ref& ref) const
{
    return std::make_shared<SpooledBytes>(*this, ref);
}

Spool::Spool()
{
    FILE* f = std::tmpfile();
    if (!f)
        throw failure("cannot create");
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
    const Ref ref{end_, bytes.size()};
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(end_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw failure("cannot write");
        done += size_t(n);
    }
    end_ += bytes.size();
    return ref;
}

void Spool::copyTo(const Ref& ref, Pipeline& out) const
{
    std::vector<unsigned char> buffer(size_t(std::min<uint64_t>(ref.length, 1 << 20)));
    uint64_t done = 0;
    while (done < ref.length) {
        const size_t want = size_t(std::min<uint64_t>(buffer.size(), ref.length - done));
        const ssize_t n = ::pread(fd_, buffer.data(), want, off_t(ref.offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw failure("cannot read");
        out.write(buffer.data(), size_t(n));
        done += uint64_t(n);
    }
    out.finish();
}

std::string Spool::read(const Ref& ref) const
{
    std::string out(size_t(ref.length), '\0');
    uint64_t done = 0;
    while (done < ref.length) {
        const ssize_t n = ::pread(fd_, out.data() + done, size_t(ref.length - done), off_t(ref.offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw failure("cannot read");
        done += uint64_t(n);
    }
    return out;
}

} // namespace pdf::detail
