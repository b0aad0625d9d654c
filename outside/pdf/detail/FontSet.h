#pragma once
// The fonts of a document's pages: one font per face file, whatever style was synthesised from
// it, with the glyphs every page used and the characters they stand for. When the document is
// saved each is subset once with HarfBuzz and embedded as a composite font (glyph ids as CIDs,
// widths, a ToUnicode map).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QPDF;
class QPDFObjectHandle;

struct hb_face_t;
struct hb_font_t;

namespace corvane::emf {
struct FontFace;
}

namespace pdf::detail {

class FontSet {
public:
    // A face file as the page writers see it. Its members do not change once made, so any
    // thread may read them.
    class Font {
    public:
        uint32_t id() const { return id_; }
        // The advance of a glyph in thousandths of the em.
        double width(uint32_t glyph) const;
        // The character a glyph shows, from the face's character map (0 when none does).
        char32_t characterOf(uint32_t glyph) const;
        ~Font();

    private:
        friend class FontSet;
        uint32_t id_ = 0;
        std::string file;
        int index = 0;
        hb_face_t* face = nullptr;
        hb_font_t* font = nullptr;
        double unitsPerEm = 1000;
        mutable std::once_flag reverseOnce;
        mutable std::unordered_map<uint32_t, char32_t> reverse;
    };

    // Glyphs one page used, with their characters (empty when unknown), by font id.
    using Uses = std::map<uint32_t, std::map<uint32_t, std::u32string>>;

    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The font of `face`'s file; null when the file cannot be read. Safe from several threads.
    const Font* fontOf(const corvane::emf::FontFace& face);
    // Adds a page's uses; the first characters given for a glyph stay.
    void merge(const Uses& uses);

    // Subsets and embeds every font that has glyphs; the result is indexed by font id (fonts
    // without glyphs are null objects). (FontEmbedding.cpp: the only part that needs qpdf.)
    std::vector<QPDFObjectHandle> write(QPDF& pdf) const;

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::map<std::pair<std::string, int>, Font*> byFile_;
    Uses used_;
};

} // namespace pdf::detail
