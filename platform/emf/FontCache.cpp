/*
 * Resolves a logical font (name, weight, italic, pitch-and-family byte) to a FreeType face wrapped
 * as a cairo font face. Requests go through fontconfig after common family names are swapped for
 * metric-compatible ones. open() loads each file, index and synthesis combination once into
 * byFile_, reading metrics as fractions of the em. face() caches one answer per normalised
 * request, and fallbackFor() one answer per character and style. Both hold mutex_ while calling
 * open(), which takes no lock of its own.
 */
#include "platform/emf/FontCache.h"

#include <algorithm>
#include <cctype>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace corvane::emf {

struct FontFace::Impl {
    FT_Face ft = nullptr;
};

struct FontCache::Library {
    FT_Library ft = nullptr;
};

namespace {

// Only the key's address identifies the user data; its contents are never read.
const cairo_user_data_key_t kFtFaceKey{};

// cairo calls this when it finally destroys the font face, so the FT_Face lives exactly as long as
// cairo uses it.
void doneFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

std::string lower(std::string s)
{
    // Casting to unsigned char keeps tolower defined for bytes above 0x7F.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The generic family for the pitch-and-family byte of a logical font.
const char* genericFamily(uint8_t pitchAndFamily)
{
    // The high nibble chooses the family, and otherwise low bits equal to 1 give monospace: 0x31
    // gives monospace via 0x30, 0x01 gives monospace, and 0x22 gives sans-serif.
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return "serif";      // roman
    case 0x30: return "monospace";  // modern
    default: break;
    }
    return (pitchAndFamily & 0x03) == 1 ? "monospace" : "sans-serif";
}

} // namespace

// Returns 0 when the face has no glyph. For symbol-mapped faces, a character below 0x100 is
// retried at U+F000 plus it ('A' 0x41 becomes 0xF041), and U+F000–U+F0FF is retried at its low
// byte.
uint32_t FontFace::glyphFor(char32_t c) const
{
    if (!impl || !impl->ft)
        return 0;
    uint32_t g = FT_Get_Char_Index(impl->ft, c);
    if (!g && symbolMap && c < 0x100)
        g = FT_Get_Char_Index(impl->ft, 0xF000 | c);
    if (!g && symbolMap && c >= 0xF000 && c <= 0xF0FF)
        g = FT_Get_Char_Index(impl->ft, c & 0xFF);
    return g;
}

FontCache& FontCache::shared()
{
    // Never destroyed: cairo may hold its faces until after static destruction.
    static FontCache* cache = new FontCache();
    return *cache;
}

FontCache::FontCache() : lib_(std::make_unique<Library>())
{
    FcInit();
    // If initialisation fails, lib_->ft stays null, and open() checks that and returns nullptr for
    // every file.
    FT_Init_FreeType(&lib_->ft);
}

FontCache::~FontCache()
{
    // This only drops the cache's reference; doneFace frees each FT_Face when cairo releases its
    // last one.
    for (auto& [key, face] : byFile_)
        cairo_font_face_destroy(face->face);
    // The FreeType library stays: faces cairo still holds are released through it later.
}

// Matches the whole name regardless of case, so "ARIAL" becomes "Liberation Sans", while "Arial
// Black" comes back unchanged.
std::string FontCache::substitute(const std::string& name)
{
    static const std::pair<const char*, const char*> kTable[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"calibri", "Carlito"},
        {"cambria", "Caladea"},
        {"ms sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"segoe ui", "Liberation Sans"},
        {"ms serif", "Liberation Serif"},
        {"lucida console", "Liberation Mono"},
        {"consolas", "Liberation Mono"},
    };
    const std::string key = lower(name);
    for (const auto& [from, to] : kTable)
        if (key == from)
            return to;
    return name;
}

const FontFace* FontCache::open(const std::string& file, int index, bool synthBold, bool synthItalic)
{
    // Synthesis is set on the cairo face, so the same file gets one entry per flag combination,
    // e.g. "…/f.ttf#0b" for bold only.
    std::string key = file + '#' + std::to_string(index) + (synthBold ? "b" : "") + (synthItalic ? "i" : "");
    if (auto it = byFile_.find(key); it != byFile_.end())
        return it->second.get();
    FT_Face ft = nullptr;
    // A failed load is not cached, so a later call tries the file again.
    if (!lib_->ft || FT_New_Face(lib_->ft, file.c_str(), index, &ft) != 0)
        return nullptr;
    auto face = std::make_unique<FontFace>();
    face->impl = std::make_shared<FontFace::Impl>();
    face->impl->ft = ft;
    face->file = file;
    face->index = index;
    face->syntheticBold = synthBold;
    face->syntheticItalic = synthItalic;
    face->family = ft->family_name ? ft->family_name : "";
    face->glyphCount = uint32_t(ft->num_glyphs);
    // A Unicode charmap is preferred. symbolMap is set only when there is none but an MS symbol
    // map selects; if both fail it stays false.
    if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0)
        face->symbolMap = true;
    // Metrics are em fractions: usWinAscent 1854 in a 2048-unit em gives about 0.905. Metrics the
    // face lacks keep the FontFace defaults.
    if (ft->units_per_EM > 0) {
        const double em = ft->units_per_EM;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            face->ascent = os2->usWinAscent / em;
            face->descent = os2->usWinDescent / em;
            if (os2->xAvgCharWidth > 0)
                face->averageWidth = os2->xAvgCharWidth / em;
            if (os2->yStrikeoutSize > 0) {
                face->strikeoutPosition = os2->yStrikeoutPosition / em;
                face->strikeoutThickness = os2->yStrikeoutSize / em;
            }
        } else if (ft->ascender - ft->descender > 0) {
            face->ascent = ft->ascender / em;
            // FreeType stores the descender as a negative value, so it is negated to a positive
            // depth.
            face->descent = -ft->descender / em;
        }
        if (ft->underline_thickness > 0) {
            face->underlinePosition = ft->underline_position / em;
            face->underlineThickness = ft->underline_thickness / em;
        }
    }
    face->face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // If the FT_Face cannot be attached, nothing would ever free it, so both objects are released
    // here.
    if (cairo_font_face_set_user_data(face->face, &kFtFaceKey, ft, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face->face);
        FT_Done_Face(ft);
        return nullptr;
    }
    unsigned synth = (synthBold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (synthItalic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
    if (synth)
        cairo_ft_font_face_set_synthesize(face->face, synth);
    const FontFace* result = face.get();
    byFile_.emplace(std::move(key), std::move(face));
    return result;
}

const FontFace& FontCache::face(const std::string& name, int weight, bool italic, uint8_t pitchAndFamily)
{
    // A weight of 0 or below means the default regular weight, and the value is then clamped to
    // 1–1000.
    if (weight <= 0)
        weight = 400;
    weight = std::clamp(weight, 1, 1000);
    // Weights are bucketed by hundreds and the byte is masked to its family and pitch bits.
    // "Arial", 400, upright, 0 gives "arial|4r0", and 650 shares the "6" bucket with 699.
    const std::string request = lower(name) + '|' + std::to_string(weight / 100) + (italic ? "i" : "r") +
                                std::to_string(pitchAndFamily & 0xF3);
    // The lock also guards byFile_, which open() changes.
    std::lock_guard lock(mutex_);
    if (auto it = byRequest_.find(request); it != byRequest_.end())
        return *it->second;

    const FontFace* result = nullptr;
    FcPattern* pattern = FcPatternCreate();
    const std::string substituted = substitute(name);
    // Families are added in preference order: the substitute, then the original name if it
    // differs, then the generic family.
    if (!substituted.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(substituted.c_str()));
    if (!name.empty() && substituted != name)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(genericFamily(pitchAndFamily)));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitution steps must run before FcFontMatch, or defaults such as size and language
    // are missing from the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult fcResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &fcResult);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0, gotWeight = FC_WEIGHT_REGULAR, gotSlant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &gotWeight);
        FcPatternGetInteger(match, FC_SLANT, 0, &gotSlant);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // Bold is synthesised only when at least 600 was asked for and the match is lighter
            // than demibold. Italic is synthesised only when the match is upright, so an oblique
            // match is used as it is.
            bool synthBold = weight >= 600 && gotWeight < FC_WEIGHT_DEMIBOLD;
            bool synthItalic = italic && gotSlant == FC_SLANT_ROMAN;
            result = open(reinterpret_cast<const char*>(file), index, synthBold, synthItalic);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Failures are cached too, so a missing font is looked up only once.
    if (!result) {
        // No font at all: a face that draws nothing rather than no face.
        static FontFace empty = [] {
            FontFace f;
            f.face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            return f;
        }();
        result = &empty;
    }
    byRequest_.emplace(request, result);
    return *result;
}

const FontFace* FontCache::fallbackFor(char32_t c, int weight, bool italic)
{
    // The character is shifted past the style bits, with bit 1 for bold (600 or more) and bit 0
    // for italic; U+4E00 bold upright gives 0x4E0002.
    const uint64_t key = (uint64_t(c) << 8) | (uint64_t(weight >= 600) << 1) | uint64_t(italic);
    std::lock_guard lock(mutex_);
    if (auto it = fallback_.find(key); it != fallback_.end())
        return it->second;
    // A face an earlier lookup found usually covers its neighbours too (a whole script), and
    // asking it is far cheaper than sorting every installed font again.
    for (const FontFace* f : fallbackFaces_) {
        // fallbackFaces_ ignores style, so a face first found for a bold request may also serve an
        // italic one.
        if (f->glyphFor(c)) {
            fallback_.emplace(key, f);
            return f;
        }
    }
    const FontFace* result = nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult fcResult = FcResultNoMatch;
    // With trimming off, every installed font comes back in preference order. Each one is kept
    // only if fontconfig lists the character and the opened face also has a glyph for it.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &fcResult);
    if (set) {
        for (int i = 0; i < set->nfont && !result; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
                continue;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            const FontFace* f = open(reinterpret_cast<const char*>(file), index, false, false);
            if (f && f->glyphFor(c))
                result = f;
        }
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    // A null result is cached as well, so a character that no font covers is not searched again.
    fallback_.emplace(key, result);
    // Each face is listed once, however many characters it serves.
    if (result && std::find(fallbackFaces_.begin(), fallbackFaces_.end(), result) == fallbackFaces_.end())
        fallbackFaces_.push_back(result);
    return result;
}

} // namespace corvane::emf
