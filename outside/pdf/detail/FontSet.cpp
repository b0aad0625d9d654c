/*
 * Loads font files through HarfBuzz on demand and collects, per font, the glyphs used and the text
 * each one stands for, for FontSet::write to embed. fontOf and merge hold the mutex while they
 * run. Each file and face index is loaded once, a failed load is remembered as null, and loaded
 * fonts get ids in load order.
 */
#include "outside/pdf/detail/FontSet.h"

#include <hb.h>

#include <algorithm>

#include "platform/emf/FontCache.h"

namespace pdf::detail {


FontSet::Font::~Font()
{
    if (font)
        hb_font_destroy(font);
    if (face)
        hb_face_destroy(face);
}

double FontSet::Font::width(uint32_t glyph) const
{
    // Advances are scaled to thousandths of the em: 1024 at 2048 units gives 500.
    return hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / unitsPerEm;
}

char32_t FontSet::Font::characterOf(uint32_t glyph) const
{
    // The reverse map is built only on the first call, and call_once makes concurrent first calls
    // wait for it.
    std::call_once(reverseOnce, [this] {
        hb_set_t* unicodes = hb_set_create();
        hb_face_collect_unicodes(face, unicodes);
        hb_codepoint_t u = HB_SET_VALUE_INVALID;
        while (hb_set_next(unicodes, &u)) {
            hb_codepoint_t g = 0;
            if (hb_font_get_nominal_glyph(font, u, &g) && g)
                reverse.emplace(g, char32_t(u)); // the lowest character of a shared glyph
        }
        hb_set_destroy(unicodes);
    });
    auto it = reverse.find(glyph);
    // A glyph reached from no character gives 0.
    return it == reverse.end() ? 0 : it->second;
}

FontSet::FontSet() = default;
FontSet::~FontSet() = default;

const FontSet::Font* FontSet::fontOf(const corvane::emf::FontFace& face)
{
    // A face without a file cannot be embedded and gets no font.
    if (face.file.empty())
        return nullptr;
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(face.file, face.index);
    if (auto it = byFile_.find(key); it != byFile_.end())
        return it->second;
    Font* result = nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face.file.c_str());
    if (blob) {
        auto font = std::make_unique<Font>();
        font->id_ = uint32_t(fonts_.size());
        font->file = face.file;
        font->index = face.index;
        font->face = hb_face_create(blob, unsigned(face.index));
        hb_blob_destroy(blob);
        font->font = hb_font_create(font->face);
        // unitsPerEm is at least 1, so width and the scale used when writing never divide by zero.
        font->unitsPerEm = std::max(1u, hb_face_get_upem(font->face));
        // A face with no glyphs is not kept; the null result is still cached, so the file is not
        // tried again.
        if (hb_face_get_glyph_count(font->face) > 0) {
            result = font.get();
            fonts_.push_back(std::move(font));
        }
    }
    byFile_.emplace(key, result);
    return result;
}

void FontSet::merge(const Uses& uses)
{
    std::lock_guard lock(mutex_);
    for (const auto& [font, glyphs] : uses) {
        auto& into = used_[font];
        for (const auto& [glyph, text] : glyphs) {
            // A glyph keeps the first non-empty text it was given; an entry recorded with empty
            // text takes the text from a later use.
            auto [it, added] = into.emplace(glyph, text);
            if (!added && it->second.empty())
                it->second = text;
        }
    }
}

} // namespace pdf::detail
