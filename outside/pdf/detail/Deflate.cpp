/*
 * Compresses PDF stream data in the zlib format through libdeflate. deflate clamps the level,
 * takes the calling thread's compressor for that level, and sizes its output by libdeflate's
 * worst-case bound before trimming it to the real length.
 */
#include "outside/pdf/detail/Deflate.h"

#include <array>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>

namespace pdf::detail {

namespace {

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Compressors hold large tables: one per level and thread, made on first use.
libdeflate_compressor* compressor(int level)
{
    // Indexed directly by level, so slots 1 … 12 are used and slot 0 stays empty; each thread
    // frees its own compressors when it ends.
    thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorDeleter>, 13> compressors;
    auto& c = compressors[size_t(level)];
    if (!c)
        c.reset(libdeflate_alloc_compressor(level));
    if (!c)
        throw std::bad_alloc();
    return c.get();
}

} // namespace

std::string deflate(std::string_view data, int level)
{
    // Out-of-range levels are clamped, for example 0 becomes 1 and 20 becomes 12, which keeps the
    // array index in compressor within bounds.
    level = level < 1 ? 1 : level > 12 ? 12 : level;
    libdeflate_compressor* c = compressor(level);
    std::string out(libdeflate_zlib_compress_bound(c, data.size()), '\0');
    const size_t n = libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size());
    if (n == 0)
        throw std::runtime_error("compressing a stream failed");
    out.resize(n);
    return out;
}

} // namespace pdf::detail
