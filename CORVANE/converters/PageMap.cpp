/*
 * Turns the profile's page choice into a map from source page to output page. BuildPageMap fills
 * the map itself for all, odd or even pages. For a range text it hands the work to RangePages,
 * which removes blanks, splits on commas and then on hyphens, and reads each bound with Number.
 * FirstRangePage reuses the same blank removal and number reading.
 */
#include "CORVANE/converters/PageMap.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace corvane::converters {

namespace {

std::u16string WithoutBlanks(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t') out.push_back(c);
    return out;
}

// At least one piece is always returned: "" gives {""} and "1,,2" gives {"1", "", "2"}. RangePages
// relies on this when it reads pieces[0] without a check.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::u16string_view::npos;
         start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The leading digits as a number (capped), none when there are none.
std::optional<int> Number(std::u16string_view text) {
    if (text.empty() || text[0] < u'0' || text[0] > u'9') return std::nullopt;
    long long value = 0;
    for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
    return static_cast<int>(value);
}

} // namespace

PageMap BuildPageMap(int choice, int pageCount, std::u16string_view rangeText) {
    PageMap map;
    switch (choice) {
    case kAllPages:
        for (int i = 1; i <= pageCount; ++i)
            map[i] = i;
        break;
    case kOddPages:
        for (int i = 1; i <= pageCount; i += 2)
            map[i] = (i + 1) / 2;
        break;
    case kEvenPages:
        for (int i = 2; i <= pageCount; i += 2)
            map[i] = i / 2;
        break;
    case kPageRange: {
        int next = 1;
        for (int page : RangePages(rangeText, pageCount))
            map[page] = next++;
        break;
    }
    default:
        break;
    }
    return map;
}

std::vector<int> RangePages(std::u16string_view rangeText, int pageCount) {
    std::vector<int> pages;
    const std::u16string text = WithoutBlanks(rangeText);
    for (std::u16string_view part : Split(text, u',')) {
        const auto pieces = Split(part, u'-');
        const auto from = Number(pieces[0]);
        // A part with no leading digit, such as "-5" or "x", is skipped.
        if (!from) continue;
        int to = *from;
        if (pieces.size() > 1) {
            const auto end = Number(pieces[1]);
            // "3-" or "3-x" runs to the last page.
            to = end ? *end : pageCount;
        }
        // Pages the document does not have are passed over, so a typing slip such as
        // 1-99999999 cannot make a list of millions of pages.
        if (*from <= to) {
            // Example with 10 pages: "8-12" gives 8, 9, 10, and "0-2" gives 1, 2.
            for (int page = std::max(*from, 1); page <= std::min(to, pageCount); ++page)
                pages.push_back(page);
        } else {
            // Example with 10 pages: "5-3" gives 5, 4, 3, and "12-8" gives 10, 9, 8.
            for (int page = std::min(*from, pageCount); page >= std::max(to, 1); --page)
                pages.push_back(page);
        }
    }
    return pages;
}

std::optional<int> OutputPage(const PageMap& map, int sourcePage) {
    auto it = map.find(sourcePage);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

int FirstRangePage(std::u16string_view rangeText) {
    const std::u16string text = WithoutBlanks(rangeText);
    // Number reads only the leading digits, so it stops at the first comma or hyphen. "3-5,9"
    // gives 3; "" or "-4" gives 0.
    return Number(text).value_or(0);
}

} // namespace corvane::converters
