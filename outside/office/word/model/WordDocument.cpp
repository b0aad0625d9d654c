/*
 * Maps a main-story position to its section and finds the header or footer story a section uses,
 * inheriting from earlier sections.
 */
#include "outside/office/word/model/WordDocument.h"

#include <algorithm>

namespace corvane::office::word {

// Returns the first section whose end is at or after pos. A position past every end gets the last
// section, and no sections gives 0.
size_t WordDocument::sectionAt(uint32_t pos) const {
    for (size_t i = 0; i < sections.size(); ++i)
        if (pos <= sections[i].end) return i;
    return sections.empty() ? 0 : sections.size() - 1;
}

int WordDocument::headerStory(size_t section, HeaderKind kind, bool footer) const {
    // Starts at the section, clamped to the last one, and walks back to the first one that defines
    // this kind.
    for (size_t i = std::min(section + 1, sections.size()); i-- > 0;) {
        int s = footer ? sections[i].footers[kind] : sections[i].headers[kind];
        if (s >= 0) return s;
    }
    return -1;
}

} // namespace corvane::office::word
