#pragma once
// Flate compression for PDF streams (the zlib format), through libdeflate: several times faster
// than zlib at the same ratio, which is what the writing of pages spends most of its time on.

#include <string>
#include <string_view>

namespace pdf::detail {

// The level page content and pictures are compressed at: chosen by measuring the corpus
// (pdf-bench and conv-vs-soffice), where higher levels cost far more time than they save bytes.
inline constexpr int kDeflateLevel = 3;

// `data` compressed in the zlib format at `level` (1 … 12).
std::string deflate(std::string_view data, int level = kDeflateLevel);

} // namespace pdf::detail
