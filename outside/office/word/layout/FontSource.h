#pragma once
// The measured font for each character format of a document, made once: the screen-font
// stand-in with the face map the metafile player uses, sized in points, so advances and heights
// are points too and match what printing draws.

#include <map>
#include <memory>
#include <string>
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
    // `families`: the document's font table (pitch and family by face name), may be null.
    FontSource(const FormatTable<CharFormat>& formats,
               const std::map<std::u16string, uint8_t>* families = nullptr)
        : formats_(formats), families_(families) {}
    const MeasuredFont& get(uint32_t format);
    gdi::LogFont logFont(const CharFormat& f) const;
    // The pitch and family the font table gives a face (0 when it does not know it).
    uint8_t pitchAndFamily(const std::u16string& face) const;

private:
    const FormatTable<CharFormat>& formats_;
    const std::map<std::u16string, uint8_t>* families_;
    std::vector<std::unique_ptr<MeasuredFont>> cache_;
};

} // namespace corvane::office::word
