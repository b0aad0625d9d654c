#pragma once
// Text frames laid out as PowerPoint lays them out, with the EMF player's font metrics: lines
// broken at spaces within the frame less its insets, paragraph indents and bullets, alignment,
// line and paragraph spacing, shrink-on-overflow scaling and the frame's vertical anchor. The
// same layout serves printing and the TextRange bounds the automation reports, so a run's
// BoundLeft/Top/Width/Height is where its characters are drawn.

#include <string>
#include <vector>

#include "outside/office/powerpoint/model/Presentation.h"
#include "outside/office/print/PageCanvas.h"

namespace corvane::office::powerpoint {

struct LaidLine {
    double top = 0, baseline = 0, height = 0;
};

// One UTF-16 unit of the frame's text (TextBody::text(): paragraph ends as "\r", line breaks "\v").
struct LaidChar {
    char16_t c = 0;
    size_t line = 0;
    double x = 0, advance = 0;
    const TextRun* run = nullptr; // null for paragraph ends
    RunStyle style;               // scaled by the frame's autofit
};

struct Bullet {
    std::u16string text;
    RunStyle style;
    double x = 0;
    size_t line = 0;
};

struct TextLayout {
    std::vector<LaidLine> lines;
    std::vector<LaidChar> chars;
    std::vector<Bullet> bullets;
    // The box of characters [start, start + length) (0-based), the union of their line boxes;
    // an empty box at the frame's corner when there are none.
    print::RectPt bounds(size_t start, size_t length) const;
    print::RectPt frame;
};

// Lays `body` out in the shape's rectangle. `slideNumber` replaces slide-number fields.
TextLayout layoutText(const TextBody& body, const print::RectPt& shape, int slideNumber);

print::FontSpec fontOf(const RunStyle& style);

} // namespace corvane::office::powerpoint
