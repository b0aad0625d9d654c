/*
 * Turns each character format of the document into a measured font and keeps it, by format index,
 * for later calls. logFont maps a format's size, weight, style and face to a GDI logical font, and
 * pitchAndFamily takes the family byte from the document's font table. get builds the font on
 * first request, scales superscript and subscript, records the font's metrics and reuses the entry
 * on every later call.
 */
#include "outside/office/word/layout/FontSource.h"

namespace corvane::office::word {

uint8_t FontSource::pitchAndFamily(const std::u16string& face) const {
    if (!families_) return 0;
    auto it = families_->find(face);
    return it == families_->end() ? 0 : it->second;
}

gdi::LogFont FontSource::logFont(const CharFormat& f) const {
    gdi::LogFont lf;
    // Rounds to the nearest whole point before negating: 10.4 gives -10 and 10.6 gives -11.
    lf.height = -static_cast<int32_t>(f.size + 0.5);
    lf.weight = f.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.italic = f.italic ? 1 : 0;
    lf.underline = f.underline ? 1 : 0;
    lf.strikeOut = f.strike || f.doubleStrike ? 1 : 0;
    lf.charSet = gdi::DEFAULT_CHARSET;
    // The face name is cut to its first 31 characters.
    lf.faceName = f.font.substr(0, 31);
    lf.pitchAndFamily = pitchAndFamily(f.font);
    return lf;
}

const MeasuredFont& FontSource::get(uint32_t format) {
    // The cache first grows to the size of the format table; a format index past that table grows
    // it to exactly index + 1.
    if (format >= cache_.size()) cache_.resize(formats_.size());
    if (format >= cache_.size()) cache_.resize(format + 1);
    if (!cache_[format]) {
        const CharFormat& f = formats_[format];
        double size = f.size;
        double shift = 0;
        if (f.vertAlign == VerticalAlign::Superscript) {
            // A 12-point superscript is drawn at 7.8 points with its baseline raised 3.96 points;
            // a 12-point subscript uses 7.8 points and is lowered 1.68.
            size = f.size * 0.65;
            shift = f.size * 0.33;
        } else if (f.vertAlign == VerticalAlign::Subscript) {
            size = f.size * 0.65;
            shift = -f.size * 0.14;
        }
        gdi::Font font = gdi::Font::withEmSize(logFont(f), size);
        gdi::ExactMetrics m = font.exactMetrics();
        cache_[format] = std::make_unique<MeasuredFont>(
            MeasuredFont{font, size, m.ascent, m.descent, m.externalLeading, shift, m.aveCharWidth});
    }
    return *cache_[format];
}

} // namespace corvane::office::word
