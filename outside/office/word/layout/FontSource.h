#pragma once
// The measured font for each character format of a document, made once: the screen-font
// stand-in with the face map the metafile player uses, sized in points, so advances and heights
// are points too and match what printing draws.

#include <memory>
#include <vector>

#include "outside/office/word/model/Formats.h"
#include "platform/gdi/Font.h"

namespace corvane::office::word {

struct MeasuredFont {
    gdi::Font font;
    double size = 10; // points, after superscript/subscript scaling
    double ascent = 8, descent = 2, lineGap = 0;
    double baselineShift = 0; // upwards positive
    double aveCharWidth = 5;
};

class FontSource {
public:
    explicit FontSource(const FormatTable<CharFormat>& formats) : formats_(formats) {}
    const MeasuredFont& get(uint32_t format);
    // A font of any description (list labels, note numbers).
    static gdi::LogFont logFont(const CharFormat& f);

private:
    const FormatTable<CharFormat>& formats_;
    std::vector<std::unique_ptr<MeasuredFont>> cache_;
};

} // namespace corvane::office::word
