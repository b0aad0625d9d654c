/*
 * Measures and caches how far each character advances and a face's widest advance and extra line
 * spacing, all as fractions of the em. `of` hands out one shared instance per face address and
 * bold and italic flags, built on first request and never freed. The constructor reads the
 * FreeType hhea and OS/2 tables when the face is FreeType-backed; otherwise the widest advance
 * stays at twice the average width. Advances are measured lazily at a 1000-unit em and cached:
 * 256-entry pages below U+10000, a map above. `advance` and `advances` take the instance's mutex,
 * while `lookup` and `measure` expect it to be held already.
 */
#include "platform/gdi/FaceMetrics.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace corvane::gdi {
namespace {

// Advances are measured at this em size and divided back; unhinted advances scale linearly.
constexpr double kReferenceEm = 1000;

// Scaled fonts as the player makes them: unhinted metrics, so measurement and drawing agree.
cairo_scaled_font_t* referenceFont(cairo_font_face_t* face)
{
    // A glyph's x_advance of 556 at this scale gives 0.556 em once divided by kReferenceEm.
    cairo_matrix_t font, user;
    cairo_matrix_init_scale(&font, kReferenceEm, kReferenceEm);
    cairo_matrix_init_identity(&user);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // The caller owns the result and must destroy it; a failed creation shows up as its error
    // status.
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font, &user, options);
    cairo_font_options_destroy(options);
    return scaled;
}

bool isFreeTypeFace(const emf::FontFace& face)
{
    // The cairo_ft calls below are valid only on FreeType font faces.
    return face.face && cairo_font_face_get_type(face.face) == CAIRO_FONT_TYPE_FT;
}

} // namespace

const FaceMetrics& FaceMetrics::of(const emf::FontFace& face, bool bold, bool italic)
{
    // The map is created with new and never freed, so returned references stay valid even during
    // static destruction.
    static std::mutex mutex;
    static auto* records = new std::map<std::tuple<const emf::FontFace*, bool, bool>,
                                        std::unique_ptr<FaceMetrics>>();
    std::lock_guard lock(mutex);
    // A missing key inserts an empty slot, which is filled once under the lock.
    auto& slot = (*records)[{&face, bold, italic}];
    if (!slot)
        slot = std::make_unique<FaceMetrics>(face, bold, italic);
    return *slot;
}

FaceMetrics::FaceMetrics(const emf::FontFace& face, bool bold, bool italic)
    : face_(face), bold_(bold), italic_(italic)
{
    // Kept when the face is not FreeType-backed or its tables cannot be read.
    maxAdvance_ = face_.averageWidth * 2;
    if (!isFreeTypeFace(face_))
        return;
    cairo_scaled_font_t* scaled = referenceFont(face_.face);
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        // A face reporting 0 units per em skips the table reads altogether.
        const double em = ft->units_per_EM > 0 ? ft->units_per_EM : 0;
        if (em > 0 && hhea) {
            if (hhea->advance_Width_Max > 0)
                maxAdvance_ = hhea->advance_Width_Max / em;
            // The line gap minus what the Windows cell already holds beyond the typographic
            // ascent and descent, never negative.
            if (os2 && os2->version != 0xFFFF) {
                // With a 2048 em, win 1900 + 500 = 2400 and hhea 1800 − (−400) = 2200; a line gap
                // of 300 leaves 300 − 200 = 100, about 0.049 em.
                const double cell = double(os2->usWinAscent) + os2->usWinDescent;
                const double typographic = double(hhea->Ascender) - hhea->Descender;
                externalLeading_ = std::max(0.0, hhea->Line_Gap - (cell - typographic)) / em;
            } else {
                externalLeading_ = std::max(0, int(hhea->Line_Gap)) / em;
            }
        }
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    cairo_scaled_font_destroy(scaled);
}

// A fresh reference font is built for each glyph; a failed font or a non-finite advance yields 0.
double FaceMetrics::glyphAdvance(const emf::FontFace& face, uint32_t glyph) const
{
    if (!face.face)
        return 0;
    cairo_scaled_font_t* scaled = referenceFont(face.face);
    double advance = 0;
    if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        cairo_glyph_t g{glyph, 0, 0};
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(scaled, &g, 1, &ext);
        advance = ext.x_advance / kReferenceEm;
    }
    cairo_scaled_font_destroy(scaled);
    return std::isfinite(advance) ? advance : 0;
}

double FaceMetrics::measure(char32_t c) const
{
    if (c < 0x20)
        return 0; // control characters advance nothing when drawn
    // Glyph 0 counts as no glyph, falling through to the no-break-space and fallback cases.
    if (uint32_t glyph = face_.glyphFor(c))
        return glyphAdvance(face_, glyph);
    if (c == 0xA0)
        return lookup(u' '); // a face without a no-break space spaces it as a space
    const emf::FontFace* fallback =
        emf::FontCache::shared().fallbackFor(c, bold_ ? 700 : 400, italic_);
    if (!fallback)
        return 0;
    return glyphAdvance(*fallback, fallback->glyphFor(c));
}

double FaceMetrics::lookup(char32_t c) const
{
    if (c < 0x10000) {
        // The high byte picks the page and the low byte the slot: U+00E9 is page 0, slot 0xE9.
        auto& page = basic_[c >> 8];
        if (!page) {
            page = std::make_unique<Page>();
            // NaN marks an unmeasured slot, since measure only ever returns finite values.
            page->fill(std::numeric_limits<float>::quiet_NaN());
        }
        float& value = (*page)[c & 0xFF];
        if (std::isnan(value))
            value = float(measure(c));
        return value;
    }
    if (auto it = other_.find(c); it != other_.end())
        return it->second;
    const float value = float(measure(c));
    other_.emplace(c, value);
    return value;
}

double FaceMetrics::advance(char32_t c) const
{
    // The caches are filled on read and one instance is shared between threads through `of`, hence
    // the lock.
    std::lock_guard lock(mutex_);
    return lookup(c);
}

// `out` needs one entry per UTF-16 unit of `text`.
void FaceMetrics::advances(std::u16string_view text, double* out) const
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // D83D DE00 decodes to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; its width goes on the
        // high unit and the low unit gets 0. A lone surrogate is measured as itself.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            out[i] = lookup(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            out[++i] = 0;
            continue;
        }
        out[i] = lookup(c);
    }
}

} // namespace corvane::gdi
