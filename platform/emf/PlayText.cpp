// Text records: strings laid out with the font of the device context and drawn as glyphs that
// carry their characters, so the text stays selectable and extractable in a PDF.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/emf/CodePages.h"
#include "platform/emf/FontCache.h"
#include "platform/emf/Playback.h"
#include "platform/emf/RecordTypes.h"
#include "platform/text/Utf16.h"

namespace corvane::emf {

namespace {

enum TextOptions : uint32_t {
    ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_GLYPH_INDEX = 0x10, ETO_NO_RECT = 0x100,
    ETO_SMALL_CHARS = 0x200, ETO_PDY = 0x2000,
};

// The few characters of the symbol faces that documents use for bullets and marks, as Unicode,
// for when the symbol face itself is not installed.
char32_t fromSymbolFace(const std::string& face, char32_t c)
{
    const uint32_t code = (c >= 0xF000 && c <= 0xF0FF) ? (c & 0xFF) : c;
    if (code > 0xFF)
        return c;
    std::string f = face;
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    if (f.rfind("wingdings", 0) == 0 && f != "wingdings") {
        return U'\u2022'; // the numbered faces: only their bullets are common enough to matter
    }
    if (f == "wingdings") {
        switch (code) {
        case 0x6C: return U'\u25CF'; case 0x6E: return U'\u25A0'; case 0x6F: return U'\u25A1';
        case 0x71: return U'\u2751'; case 0x75: return U'\u25C6'; case 0x76: return U'\u2756';
        case 0x77: return U'\u2B25'; case 0x9F: return U'\u2022'; case 0xA7: return U'\u25AA';
        case 0xA8: return U'\u25FB'; case 0xD8: return U'\u27A2'; case 0xE0: return U'\u2192';
        case 0xE8: return U'\u2794'; case 0xF0: return U'\u21E8'; case 0xFB: return U'\u2717';
        case 0xFC: return U'\u2713'; case 0xFD: return U'\u2612'; case 0xFE: return U'\u2611';
        default: return U'\u2022';
        }
    }
    if (f == "symbol") {
        static const char16_t greek[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                           0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                           0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
        if (code >= 'a' && code <= 'z')
            return greek[code - 'a'];
        if (code >= 'A' && code <= 'Z')
            return greek[code - 'A'] - 0x20;
        switch (code) {
        case 0xB7: return U'\u2022'; case 0xB4: return U'\u00D7'; case 0xB8: return U'\u00F7';
        case 0xA3: return U'\u2264'; case 0xB3: return U'\u2265'; case 0xB9: return U'\u2260';
        case 0xB1: return U'\u00B1'; case 0xAE: return U'\u2192'; case 0xE5: return U'\u2211';
        default: return code;
        }
    }
    return c;
}


} // namespace

struct Playback::TextRun {
    PointD reference;
    uint32_t options = 0;
    RectL rect;
    bool hasRect = false;
    std::u16string text;            // characters, or glyph indices with ETO_GLYPH_INDEX
    bool narrow = false;            // 8-bit text: `bytes` holds it, decoded with the font
    std::vector<uint8_t> bytes;
    std::vector<int32_t> dx;        // logical advance per code unit (pairs with ETO_PDY)
};

namespace {

// One EMRTEXT structure at `at`; offsets inside it count from the start of the record.
Playback::TextRun* readText(const RecordReader& r, size_t at, bool wide, Playback::TextRun& run)
{
    run.reference = {double(r.i32(at)), double(r.i32(at + 4))};
    const uint32_t chars = r.u32(at + 8), offString = r.u32(at + 12);
    run.options = r.u32(at + 16);
    run.rect = r.rectL(at + 20);
    run.hasRect = !(run.options & ETO_NO_RECT);
    const uint32_t offDx = r.u32(at + 36);
    if (wide) {
        run.text = r.utf16(offString, chars);
    } else {
        std::span<const uint8_t> bytes = r.array(offString, chars, 1);
        run.narrow = true;
        run.bytes.assign(bytes.begin(), bytes.end());
    }
    // Spacing arrays that do not fit are ignored rather than losing the text.
    const uint64_t perChar = (run.options & ETO_PDY) ? 2 : 1;
    if (offDx && r.has(offDx, uint64_t(chars) * perChar * 4)) {
        run.dx.resize(size_t(chars * perChar));
        for (size_t i = 0; i < run.dx.size(); ++i)
            run.dx[i] = r.i32(offDx + 4 * i);
    } else {
        run.options &= ~uint32_t(ETO_PDY);
    }
    return &run;
}

} // namespace

void Playback::extTextOut(const RecordReader& r, bool wide)
{
    TextRun run;
    readText(r, 36, wide, run);
    drawText(run);
}

void Playback::polyTextOut(const RecordReader& r, bool wide)
{
    const uint32_t count = r.u32(36);
    r.array(40, count, 40); // every structure must be in the record
    for (uint32_t i = 0; i < count; ++i) {
        TextRun run;
        readText(r, 40 + size_t(i) * 40, wide, run);
        drawText(run);
    }
}

void Playback::smallTextOut(const RecordReader& r)
{
    TextRun run;
    run.reference = {double(r.i32(8)), double(r.i32(12))};
    const uint32_t chars = r.u32(16);
    run.options = r.u32(20);
    size_t at = 36;
    if (!(run.options & ETO_NO_RECT)) {
        run.rect = r.rectL(36);
        run.hasRect = true;
        at += 16;
    }
    if (run.options & ETO_SMALL_CHARS) {
        std::span<const uint8_t> bytes = r.array(at, chars, 1);
        run.narrow = true;
        run.bytes.assign(bytes.begin(), bytes.end());
    } else {
        run.text = r.utf16(at, chars);
    }
    run.options &= ~uint32_t(ETO_PDY);
    drawText(run);
}

void Playback::drawText(const TextRun& run)
{
    const Font& font = *dc_.font;
    const bool glyphIndices = (run.options & ETO_GLYPH_INDEX) != 0;
    FontCache& cache = FontCache::shared();
    const FontFace& face = cache.face(font.face, font.weight, font.italic, font.pitchAndFamily);
    const bool symbolFallback = font.charSet == 2 && !face.symbolMap; // SYMBOL_CHARSET, face missing

    // Em size in logical units: negative heights give the character height, positive ones the
    // cell height (ascent plus descent).
    double em = 12;
    if (font.height < 0)
        em = -double(font.height);
    else if (font.height > 0)
        em = font.height / std::max(face.ascent + face.descent, 0.1);
    double stretch = 1;
    if (font.width != 0)
        stretch = std::clamp(std::fabs(double(font.width)) / std::max(face.averageWidth * em, 1e-6), 0.05, 20.0);

    const bool updateCp = (dc_.textAlign & TA_UPDATECP) != 0;
    const PointD origin = updateCp ? dc_.position : run.reference;

    // Text space: x along the baseline in logical units, y downwards on the page, so glyphs
    // stay upright whichever way the mapping turns the y axis.
    const cairo_matrix_t m = logicalMatrix();
    if (!usableMatrix(m))
        return;
    const bool flipped = (m.xx * m.yy - m.xy * m.yx) < 0;
    const double ySign = flipped ? -1 : 1;
    cairo_matrix_t textSpace;
    double ox = origin.x, oy = origin.y;
    cairo_matrix_transform_point(&m, &ox, &oy);
    cairo_matrix_init(&textSpace, m.xx, m.yx, m.xy * ySign, m.yy * ySign, ox, oy);
    // The escapement turns the baseline counter-clockwise in logical units as if y grew
    // downwards, so a mapping that turns y upwards mirrors the angle too.
    const double escapement = font.escapement / 10.0 * std::numbers::pi / 180;
    if (escapement != 0)
        cairo_matrix_rotate(&textSpace, -escapement * ySign);

    // Characters and the face each one is drawn with.
    struct Item {
        char32_t ch = 0;        // the character (0 for glyph-index text)
        uint32_t glyph = 0;
        const FontFace* face = nullptr;
        size_t unit = 0;        // first code unit
        size_t units = 1;
    };
    std::vector<Item> items;
    // Characters with the code units (or bytes) each takes, before faces are chosen.
    if (glyphIndices) {
        for (size_t i = 0; i < run.text.size(); ++i)
            items.push_back({0, run.text[i], &face, i, 1});
    } else if (run.narrow) {
        size_t at = 0;
        for (const DecodedChar& d : decodeNarrowText(run.bytes, font.charSet)) {
            items.push_back({d.ch, 0, nullptr, at, d.bytes});
            at += d.bytes;
        }
    } else {
        for (size_t i = 0; i < run.text.size(); ++i) {
            char32_t c = run.text[i];
            size_t units = 1;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < run.text.size() && run.text[i + 1] >= 0xDC00 && run.text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (run.text[i + 1] - 0xDC00);
                units = 2;
            }
            items.push_back({c, 0, nullptr, i, units});
            i += units - 1;
        }
    }
    if (!glyphIndices) {
        for (Item& it : items) {
            char32_t c = it.ch;
            if (symbolFallback)
                c = it.ch = fromSymbolFace(font.face, c);
            if (c < 0x20)
                continue; // control characters advance but draw nothing
            it.glyph = face.glyphFor(c);
            it.face = &face;
            if (!it.glyph && c != 0xA0) {
                it.face = cache.fallbackFor(c, font.weight, font.italic);
                it.glyph = it.face ? it.face->glyphFor(c) : 0;
            }
        }
    }

    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, em * stretch, em);
    if (!usableMatrix(fontMatrix) || !usableMatrix(textSpace))
        return;
    // The clip goes first: applying it restores the font state set below.
    if (!inPath_)
        prepare();
    // Scaled fonts are made here, not by the context, so a size FreeType refuses skips this
    // text instead of putting the whole context into an error state.
    struct Scaled {
        const FontFace* face;
        cairo_scaled_font_t* font;
    };
    std::vector<Scaled> scaled;
    struct ScaledRelease {
        std::vector<Scaled>& list;
        ~ScaledRelease()
        {
            for (auto& s : list)
                cairo_scaled_font_destroy(s.font);
        }
    } release{scaled};
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    auto scaledFor = [&](const FontFace* f) -> cairo_scaled_font_t* {
        for (const auto& s : scaled)
            if (s.face == f)
                return s.font;
        cairo_scaled_font_t* sf = cairo_scaled_font_create(f->face, &fontMatrix, &textSpace, fontOptions);
        if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
            cairo_scaled_font_destroy(sf);
            sf = nullptr;
        }
        scaled.push_back({f, sf});
        return sf;
    };
    // Sizes beyond any page (or below any pixel) are damage, not text.
    const double pixels = em * std::sqrt(std::fabs(textSpace.xx * textSpace.yy - textSpace.xy * textSpace.yx));
    const bool sensibleSize = pixels < 1e5 && pixels > 1e-4;
    for (Item& it : items)
        if (it.face && (!sensibleSize || !scaledFor(it.face)))
            it.face = nullptr;
    cairo_font_options_destroy(fontOptions);
    cv_.setMatrix(textSpace);

    // Pen positions: the spacing array when there is one, the font's advances otherwise.
    std::vector<PointD> pos(items.size());
    double x = 0, y = 0;
    const bool pdy = (run.options & ETO_PDY) != 0;
    for (size_t k = 0; k < items.size(); ++k) {
        pos[k] = {x, y};
        const Item& it = items[k];
        if (!run.dx.empty()) {
            for (size_t u = it.unit; u < it.unit + it.units; ++u) {
                x += run.dx[pdy ? 2 * u : u];
                if (pdy)
                    y -= run.dx[2 * u + 1] * ySign;
            }
        } else if (it.face) {
            cairo_glyph_t g{it.glyph, 0, 0};
            cairo_text_extents_t ext;
            cairo_scaled_font_glyph_extents(scaledFor(it.face), &g, 1, &ext);
            x += ext.x_advance;
        }
    }
    const double width = x;
    double startX = 0;
    switch (dc_.textAlign & TA_HORIZONTAL_MASK) {
    case TA_RIGHT: startX = -width; break;
    case TA_CENTER: startX = -width / 2; break;
    default: break;
    }
    double baseline = 0;
    switch (dc_.textAlign & TA_VERTICAL_MASK) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline = -face.descent * em; break;
    default: baseline = face.ascent * em; break;
    }

    if (inPath_) {
        // Inside a path bracket the glyph outlines join the path.
        for (size_t k = 0; k < items.size(); ++k) {
            if (!items[k].face || !items[k].glyph)
                continue;
            const cairo_glyph_t g{items[k].glyph, startX + pos[k].x, baseline + pos[k].y};
            cv_.glyphPath({items[k].face, scaledFor(items[k].face), {&g, 1}, {}, {}});
        }
        return;
    }

    cv_.newPath();
    if (run.hasRect && (run.options & ETO_OPAQUE) && useLogical()) {
        const RectL& rc = run.rect;
        cv_.rectangle(rc.left, rc.top, double(rc.right) - rc.left, double(rc.bottom) - rc.top);
        setColour(dc_.bkColour);
        cv_.fill();
    }
    // Only a clipped string needs a saved state to drop its clip afterwards; the others leave
    // nothing behind that the next record does not set again.
    const bool clipped = run.hasRect && (run.options & ETO_CLIPPED);
    std::optional<CanvasSave> local;
    if (clipped)
        local.emplace(cv_);
    if (clipped && useLogical()) {
        const RectL& rc = run.rect;
        cv_.rectangle(rc.left, rc.top, double(rc.right) - rc.left, double(rc.bottom) - rc.top);
        cv_.clip();
    }
    cv_.setMatrix(textSpace);
    if (dc_.bkMode == OPAQUE && !(run.options & ETO_OPAQUE) && width != 0) {
        cv_.rectangle(startX, baseline - face.ascent * em, width, (face.ascent + face.descent) * em);
        setColour(dc_.bkColour);
        cv_.fill();
    }
    setColour(dc_.textColour);

    // Each word of the record's string stands for its glyphs together: a reader that searches or
    // copies the page finds the words whole, however far apart the spacing array puts the letters,
    // and still finds each word where it is drawn (a link over one word of a line selects it).
    const auto isSpace = [](char32_t c) { return c <= 0x20; }; // control characters only advance
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    // Runs of one face within [from, to), each drawn with its characters so a PDF keeps the text.
    const auto drawItems = [&](size_t from, size_t to) {
        for (size_t k = from; k < to;) {
            const FontFace* runFace = items[k].face;
            size_t end = k;
            while (end < to && items[end].face == runFace)
                ++end;
            if (runFace) {
                glyphs.clear();
                clusters.clear();
                utf8.clear();
                for (size_t j = k; j < end; ++j) {
                    if (!items[j].glyph)
                        continue;
                    glyphs.push_back({items[j].glyph, startX + pos[j].x, baseline + pos[j].y});
                    if (!glyphIndices) {
                        const size_t before = utf8.size();
                        platform::appendUtf8(utf8, items[j].ch);
                        clusters.push_back({int(utf8.size() - before), 1});
                    }
                }
                if (!glyphs.empty())
                    cv_.showGlyphs({runFace, scaledFor(runFace), glyphs, utf8, clusters});
            }
            k = end;
        }
    };
    if (glyphIndices) {
        drawItems(0, items.size());
    } else {
        std::u16string word;
        for (size_t k = 0; k < items.size();) {
            const bool space = isSpace(items[k].ch);
            size_t end = k;
            while (end < items.size() && isSpace(items[end].ch) == space)
                ++end;
            if (!space) {
                word.clear();
                for (size_t j = k; j < end; ++j) {
                    const char32_t c = items[j].ch;
                    if (c >= 0x10000) {
                        word += char16_t(0xD800 + ((c - 0x10000) >> 10));
                        word += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
                    } else {
                        word += char16_t(c);
                    }
                }
                cv_.beginActualText(word);
            }
            drawItems(k, end);
            if (!space)
                cv_.endActualText();
            k = end;
        }
    }

    // Underline and strike-out lines run the width of the text.
    if ((font.underline || font.strikeOut) && width != 0) {
        if (font.underline) {
            const double t = std::max(face.underlineThickness * em, 0.0);
            cv_.rectangle(startX, baseline - face.underlinePosition * em - t / 2, width, t);
        }
        if (font.strikeOut) {
            const double t = std::max(face.strikeoutThickness * em, 0.0);
            cv_.rectangle(startX, baseline - face.strikeoutPosition * em - t / 2, width, t);
        }
        cv_.fill();
    }

    if (updateCp) {
        // The current position moves along the baseline by the width drawn.
        const double advance = (dc_.textAlign & TA_HORIZONTAL_MASK) == TA_CENTER ? 0 : width;
        const double sign = (dc_.textAlign & TA_HORIZONTAL_MASK) == TA_RIGHT ? -1 : 1;
        dc_.position.x += sign * advance * std::cos(escapement);
        dc_.position.y -= sign * advance * std::sin(escapement);
    }
}

} // namespace corvane::emf
