/*
 * Lets qpdf pull a spooled range as a stream's data at write time, copying it through a bounded
 * buffer instead of holding the whole stream in memory.
 */
#include "outside/pdf/detail/SpooledStream.h"

#include <vector>

#include <qpdf/Pipeline.hh>

namespace pdf::detail {

namespace {

class SpooledBytes : public QPDFObjectHandle::StreamDataProvider {
public:
    SpooledBytes(const Spool& spool, Spool::Ref ref) : spool_(spool), ref_(ref) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override
    {
        // At most 256 KiB, or the range's length when shorter; an empty range gets an empty
        // buffer, skips the loop and only finishes the pipeline.
        std::vector<char> buffer(size_t(std::min<uint64_t>(ref_.length, 256 * 1024)));
        for (uint64_t at = 0; at < ref_.length;) {
            const size_t n = spool_.read(ref_, at, buffer.data(), buffer.size());
            pipeline->write(reinterpret_cast<const unsigned char*>(buffer.data()), n);
            at += n;
        }
        pipeline->finish();
    }

private:
    const Spool& spool_;
    Spool::Ref ref_;
};

} // namespace

std::shared_ptr<QPDFObjectHandle::StreamDataProvider> spooledStream(const Spool& spool, Spool::Ref ref)
{
    return std::make_shared<SpooledBytes>(spool, ref);
}

} // namespace pdf::detail
