#pragma once
// Which source pages are printed and the output page each becomes (1-based on both sides).

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane::converters {

using PageMap = std::map<int, int>; // source page -> output page

// The profile's Pages value: 0 all pages, 1 odd pages, 2 even pages, 3 the range text.
enum PagesChoice { kAllPages = 0, kOddPages = 1, kEvenPages = 2, kPageRange = 3 };

// The map for a document of `pageCount` pages. For a range text: blanks removed, parts between
// commas; "a-b" maps a..b (descending when a > b), "a-" maps a..pageCount, "a" maps a; output
// numbers count 1, 2, 3 ... in that order, and a page met twice keeps its later number. Parts
// that hold no number and pages outside 1..pageCount are skipped. Any other choice gives an
// empty map.
PageMap BuildPageMap(int choice, int pageCount, std::u16string_view rangeText = {});

// The pages a range text names, in output order (the rules of BuildPageMap); a page named twice
// is listed twice.
std::vector<int> RangePages(std::u16string_view rangeText, int pageCount);

// The output page of `sourcePage`, none when it is not printed.
std::optional<int> OutputPage(const PageMap& map, int sourcePage);

// The first page number of a range text: the digits before the first comma or hyphen (blanks
// ignored); 0 when there are none.
int FirstRangePage(std::u16string_view rangeText);

} // namespace corvane::converters
