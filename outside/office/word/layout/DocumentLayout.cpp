/*
 * Indexes laid-out lines by story and maps a story position to its page, line and x offset. index
 * must run after lines are filled; until then every story list is empty and locate returns a
 * default Location.
 */
#include <algorithm>

#include "outside/office/word/layout/PageLayout.h"

namespace corvane::office::word {

// Each story's list holds line indexes whose starts strictly increase, which the upper_bound in
// locate needs. A header printed again on page 2 restarts at 0 and is skipped, so its positions
// resolve to the first printing. Lines whose story is out of range are ignored.
void DocumentLayout::index(size_t storyCount) {
    byStory_.assign(storyCount, {});
    for (uint32_t i = 0; i < lines.size(); ++i) {
        const LineBox& l = lines[i];
        if (l.story >= storyCount) continue;
        auto& list = byStory_[l.story];
        // A story printed on many pages (a header) is found where it is printed first.
        if (!list.empty() && lines[list.back()].start >= l.start) continue;
        list.push_back(i);
    }
}

const std::vector<uint32_t>& DocumentLayout::storyLines(uint32_t story) const {
    static const std::vector<uint32_t> kNone;
    return story < byStory_.size() ? byStory_[story] : kNone;
}

Location DocumentLayout::locate(uint32_t story, uint32_t pos) const {
    Location out;
    const auto& list = storyLines(story);
    if (list.empty()) return out;
    // upper_bound finds the first line starting after pos; stepping back gives the line holding
    // pos, or the first line when pos precedes them all.
    auto it = std::upper_bound(list.begin(), list.end(), pos,
                               [&](uint32_t p, uint32_t line) { return p < lines[line].start; });
    if (it != list.begin()) --it;
    const uint32_t index = *it;
    const LineBox& l = lines[index];
    out.page = l.page;
    out.top = l.top;
    out.height = l.height;
    out.lineOnPage = l.lineOnPage;
    out.line = index;
    // Example: a line starting at 40 with 11 x entries gives x[5] for pos 45 and the last entry
    // for pos 60.
    if (pos < l.start)
        out.x = l.x.front();
    else if (pos - l.start < l.x.size())
        out.x = l.x[pos - l.start];
    else
        out.x = l.x.back();
    return out;
}

} // namespace corvane::office::word
