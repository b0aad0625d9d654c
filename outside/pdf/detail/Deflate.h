#pragma once
// Flate compression for PDF streams (the zlib format), through libdeflate: several times faster
// than zlib at the same ratio, which is what the writing of pages spends most of its time on.

#include <string>
#include <string_view>

namespace pdf::detail {

// The level page content and pictures are compressed at, chosen with pdf-bench --deflate on the
// corpus's streams: level 2 makes them 5 % smaller than level 1 for a fifth more time; level 3
// saves 1.4 % more for two thirds more time, level 6 6 % more for two and a half times the time.
inline constexpr int kDeflateLevel = 2;

// `data` compressed in the zlib format at `level` (1 … 12).
std::string deflate(std::string_view data, int level = kDeflateLevel);

} // namespace pdf::detail
