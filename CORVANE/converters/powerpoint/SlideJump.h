#pragma once
// The slide a PowerPoint link inside the presentation goes to, read from its SubAddress:
// "id,index,title" names the slide by index, with index -1 and FIRST, LAST, NEXT or PREV for
// the show's jumps; "number.title" names it by its shown number.

#include <optional>
#include <string_view>

namespace corvane::converters {

// The 1-based index of the target slide; none when the text names no slide. `currentSlide` is
// the index of the slide the link is on, `slideCount` the presentation's slides and
// `firstSlideNumber` the number shown on its first slide. The index is not checked against the
// slides beyond the show's jumps (which stay inside the presentation).
std::optional<int> LinkedSlide(std::u16string_view subAddress, int currentSlide, int slideCount,
                               int firstSlideNumber);

} // namespace corvane::converters
