/*
 * Turns the SubAddress of a PowerPoint link inside the presentation into a 1-based slide index.
 * LinkedSlide finds the first two commas and the first dot, then picks the comma form, the dot
 * form or the one-comma form by where they fall. LeadingNumber reads each number.
 */
#include "CORVANE/converters/powerpoint/SlideJump.h"

#include <algorithm>

namespace corvane::converters {

namespace {

// The leading integer of `text` (a minus sign allowed), blanks before it ignored; 0 when there
// is none, as a missing number counts.
int LeadingNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == u'-') negative = true, ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), 1LL << 30);
    return static_cast<int>(negative ? -value : value);
}

} // namespace

std::optional<int> LinkedSlide(std::u16string_view s, int currentSlide, int slideCount, int firstSlideNumber) {
    const size_t comma1 = s.find(u',');
    const size_t comma2 = comma1 == std::u16string_view::npos ? comma1 : s.find(u',', comma1 + 1);
    const size_t stop = s.find(u'.');
    const bool twoCommas = comma2 != std::u16string_view::npos;
    const bool noComma = comma1 == std::u16string_view::npos;
    const std::u16string_view index =
        noComma ? std::u16string_view() : s.substr(comma1 + 1, twoCommas ? comma2 - comma1 - 1 : std::u16string_view::npos);

    auto valid = [&](int slide) -> std::optional<int> {
        if (slide < 1) return std::nullopt;
        return slide;
    };
    // For example, "256,3,Title" gives 3. "256,-1,NEXT" on slide 4 of 4 gives min(5, 4) = 4.
    if (twoCommas && (stop == std::u16string_view::npos || stop > comma1)) {
        const int slide = LeadingNumber(index);
        if (slide != -1) return valid(slide);
        const std::u16string_view word = s.substr(comma2 + 1);
        if (word == u"FIRST") return 1;
        if (word == u"LAST") return valid(slideCount);
        if (word == u"NEXT") return valid(std::min(currentSlide + 1, slideCount));
        if (word == u"PREV") return valid(std::max(currentSlide - 1, 1));
        return std::nullopt;
    }
    // The dot form names a slide by its shown number. "5.Title" with a first slide number of 3
    // gives 5 + 1 - 3 = 3.
    if (stop != std::u16string_view::npos && (noComma || (twoCommas && stop < comma1)))
        return valid(LeadingNumber(s.substr(0, stop)) + 1 - firstSlideNumber);
    // With one comma, the number after it is the index. Text with no comma and no dot leaves an
    // empty index, which reads as 0 and gives none.
    return valid(LeadingNumber(index));
}

} // namespace corvane::converters
