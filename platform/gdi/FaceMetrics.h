#pragma once
// The measurements of one face the EMF player draws with, in units of the em: vertical metrics
// as GDI reports them and the advance of every character, each found once and kept for the life
// of the process (layout asks for the same few characters millions of times).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/emf/FontCache.h"

namespace corvane::gdi {

class FaceMetrics {
public:
    // The record for a face of the player's font cache; `bold` and `italic` are the request's,
    // which decide the face used for characters this one lacks (as in playback).
    static const FaceMetrics& of(const emf::FontFace& face, bool bold, bool italic);

    const emf::FontFace& face() const { return face_; }
    double ascent() const { return face_.ascent; }
    double descent() const { return face_.descent; }
    double averageWidth() const { return face_.averageWidth; }
    double maxAdvance() const { return maxAdvance_; }
    double externalLeading() const { return externalLeading_; }

    // The advance of one character: the glyph's own advance (synthetic bold included), or the
    // fallback face's for a character the face lacks; 0 for control characters and characters
    // no installed face has.
    double advance(char32_t c) const;
    // Advances of a UTF-16 text, one per code unit: a surrogate pair's advance goes to its first
    // unit and 0 to the second. `out` must hold text.size() values.
    void advances(std::u16string_view text, double* out) const;

    FaceMetrics(const emf::FontFace& face, bool bold, bool italic);

private:
    double measure(char32_t c) const; // under mutex_
    double glyphAdvance(const emf::FontFace& face, uint32_t glyph) const;
    double lookup(char32_t c) const;  // under mutex_

    const emf::FontFace& face_;
    bool bold_;
    bool italic_;
    double maxAdvance_ = 1;
    double externalLeading_ = 0;

    mutable std::mutex mutex_;
    using Page = std::array<float, 256>;
    mutable std::array<std::unique_ptr<Page>, 256> basic_; // U+0000..U+FFFF
    mutable std::unordered_map<char32_t, float> other_;
};

} // namespace corvane::gdi
