/*
 * Hashes selected fields of each format for FormatTable interning. Fields left out only cause more
 * collisions, because the table confirms every match with operator==.
 */
#include "outside/office/word/model/Formats.h"

namespace corvane::office::word {
namespace {

template <class T> void mix(size_t& h, const T& v) {
    h ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

} // namespace

size_t hashValue(const CharFormat& f) {
    size_t h = 0;
    mix(h, f.font);
    mix(h, f.size);
    // The seven flags are packed into one bit mask so they take a single mix; for example, bold
    // and italic give 0b11 = 3.
    mix(h, (f.bold << 0) | (f.italic << 1) | (f.strike << 2) | (f.doubleStrike << 3) |
               (f.hidden << 4) | (f.caps << 5) | (f.smallCaps << 6));
    mix(h, f.underline);
    mix(h, static_cast<int>(f.vertAlign));
    mix(h, f.color);
    mix(h, f.highlight);
    mix(h, f.charStyle);
    return h;
}

size_t hashValue(const ParaFormat& f) {
    size_t h = 0;
    mix(h, f.style);
    mix(h, static_cast<int>(f.align));
    mix(h, f.indentLeft);
    mix(h, f.indentRight);
    mix(h, f.firstLine);
    mix(h, f.spaceBefore);
    mix(h, f.spaceAfter);
    mix(h, f.line);
    mix(h, f.tabs.size());
    mix(h, f.numId);
    mix(h, f.level);
    return h;
}

} // namespace corvane::office::word
