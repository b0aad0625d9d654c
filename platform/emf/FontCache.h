#pragma once
// Faces for the fonts metafiles name: matched with fontconfig by face name (standard faces go to
// their metric-compatible free faces), opened once with FreeType and kept as cairo font faces for
// the life of the process, so every page after the first finds its faces ready.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <cairo-ft.h>
#include <cairo.h>

namespace corvane::emf {

// A face and the metrics text layout needs, in units of the em.
struct FontFace {
    cairo_font_face_t* face = nullptr; // owned by the cache
    std::string family;                // the family fontconfig gave
    std::string file;
    int index = 0;                     // of the face in its file (collections hold several)
    bool syntheticBold = false;        // drawn emboldened: the file has no bold face
    bool syntheticItalic = false;      // drawn slanted: the file has no italic face
    double ascent = 0.8;               // cell ascent above the baseline
    double descent = 0.2;              // cell descent below the baseline
    double averageWidth = 0.5;         // average character width
    double underlinePosition = -0.1;   // from the baseline, up positive
    double underlineThickness = 0.05;
    double strikeoutPosition = 0.3;
    double strikeoutThickness = 0.05;
    bool symbolMap = false;            // the face maps characters in the private 0xF000 range
    uint32_t glyphCount = 0;
    // Glyph index of a character, 0 when the face has none.
    uint32_t glyphFor(char32_t c) const;

    struct Impl;
    std::shared_ptr<Impl> impl;
};

class FontCache {
public:
    // The cache shared by every player in the process.
    static FontCache& shared();

    // The face for a requested name, weight (100..900) and slant; never null.
    const FontFace& face(const std::string& name, int weight, bool italic, uint8_t pitchAndFamily = 0);
    // A face that has a glyph for `c`, or null when none is installed.
    const FontFace* fallbackFor(char32_t c, int weight, bool italic);

    // The family a requested name is looked up under (standard faces become their free
    // metric-compatible faces); exposed for tests.
    static std::string substitute(const std::string& name);

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

private:
    const FontFace* open(const std::string& file, int index, bool wantBold, bool wantItalic);

    struct Library;
    std::unique_ptr<Library> lib_;
    std::mutex mutex_;
    std::unordered_map<std::string, const FontFace*> byRequest_;
    std::unordered_map<std::string, std::unique_ptr<FontFace>> byFile_;
    std::unordered_map<uint64_t, const FontFace*> fallback_;
    std::vector<const FontFace*> fallbackFaces_; // faces fallback lookups found, asked first
};

} // namespace corvane::emf
