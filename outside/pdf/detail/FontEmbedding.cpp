// FontSet::write: each font with glyphs subset by HarfBuzz and embedded as a composite font.

#include "outside/pdf/detail/FontSet.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/detail/ContentBuffer.h"
#include "outside/pdf/detail/Deflate.h"

namespace pdf::detail {

namespace {

struct BlobDeleter {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, BlobDeleter>;

struct FaceDeleter {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
using FacePtr = std::unique_ptr<hb_face_t, FaceDeleter>;

// The view points into the blob's memory and holds only while the blob lives.
std::string_view bytesOf(hb_blob_t* blob)
{
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return {data, length};
}

int16_t s16(std::string_view t, size_t at)
{
    // Reads a big-endian signed 16-bit value at offset at, or 0 when the table is too short, so a
    // missing table gives zeros.
    return at + 2 <= t.size() ? int16_t(uint16_t(uint8_t(t[at]) << 8 | uint8_t(t[at + 1]))) : 0;
}

int32_t s32(std::string_view t, size_t at)
{
    // Reads a big-endian signed 32-bit value in the same way, with 0 for short data.
    return at + 4 <= t.size() ? int32_t(uint32_t(uint8_t(t[at])) << 24 | uint32_t(uint8_t(t[at + 1])) << 16 |
                                        uint32_t(uint8_t(t[at + 2])) << 8 | uint32_t(uint8_t(t[at + 3])))
                              : 0;
}

// UTF-16BE of a character, for ToUnicode maps and text strings.
void appendUtf16(std::string& out, char32_t c)
{
    auto unit = [&](uint32_t u) {
        out += char(u >> 8);
        out += char(u & 0xFF);
    };
    // Values past U+10FFFF and lone surrogates become U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        c = 0xFFFD;
    // Characters above the BMP become a surrogate pair: U+1F600 leaves 0xF600, giving units 0xD83D
    // and 0xDE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        unit(0xD800 + (c >> 10));
        unit(0xDC00 + (c & 0x3FF));
    } else {
        unit(c);
    }
}

// A name a PDF name object can carry as it is: letters, digits and a few marks.
std::string plainName(const std::string& name)
{
    std::string out;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    return out.empty() ? "Font" : out;
}

// Six capitals that tell this subset from other subsets of the face.
std::string subsetTag(uint32_t id, const std::map<uint32_t, std::u32string>& glyphs)
{
    // Hashes the font id and every glyph id in map order, then reads six base-26 digits off the
    // hash as A … Z, so the same font and glyph set always give the same tag.
    uint64_t h = 1469598103934665603ull ^ id;
    for (const auto& [g, text] : glyphs)
        h = (h ^ g) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i, h /= 26)
        tag += char('A' + h % 26);
    return tag;
}

std::string toUnicodeMap(const std::map<uint32_t, std::u32string>& glyphs)
{
    ContentBuffer cmap;
    cmap.op("/CIDInit /ProcSet findresource begin 12 dict begin begincmap")
        .op("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def")
        .op("/CMapName /Adobe-Identity-UCS def /CMapType 2 def")
        .op("1 begincodespacerange <0000> <FFFF> endcodespacerange");
    std::vector<std::pair<uint32_t, const std::u32string*>> mapped;
    // Glyphs without text are left out of the map.
    for (const auto& [g, text] : glyphs)
        if (!text.empty())
            mapped.push_back({g, &text});
    // Entries go in blocks of at most 100 per beginbfchar: 250 mapped glyphs give blocks of 100,
    // 100 and 50.
    for (size_t at = 0; at < mapped.size(); at += 100) {
        const size_t n = std::min<size_t>(100, mapped.size() - at);
        cmap.integer(int64_t(n)).op("beginbfchar");
        for (size_t i = at; i < at + n; ++i) {
            std::string code, text;
            // The glyph id is the character code, because text is shown with Identity-H.
            appendUtf16(code, mapped[i].first);
            for (char32_t c : *mapped[i].second)
                appendUtf16(text, c);
            // The empty operator ends the entry with a line break.
            cmap.hexString(code).hexString(text).op("", true);
        }
        cmap.op("endbfchar");
    }
    cmap.op("endcmap CMapName currentdict /CMap defineresource pop end end");
    return cmap.take();
}

QPDFObjectHandle deflatedStream(QPDF& pdf, std::string_view data, const std::string& extraDict = {})
{
    // Keys parsed from extraDict are copied into the stream dictionary before the data is replaced
    // with its compressed form and the FlateDecode filter.
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    if (!extraDict.empty()) {
        QPDFObjectHandle dict = QPDFObjectHandle::parse(extraDict);
        for (const std::string& key : dict.getKeys())
            stream.getDict().replaceKey(key, dict.getKey(key));
    }
    stream.replaceStreamData(deflate(data), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

} // namespace

std::vector<QPDFObjectHandle> FontSet::write(QPDF& pdf) const
{
    // The result is indexed by font id; fonts with no glyphs used, or whose subset failed, stay
    // null.
    std::vector<QPDFObjectHandle> out(fonts_.size(), QPDFObjectHandle::newNull());
    for (const auto& [id, glyphs] : used_) {
        if (id >= fonts_.size() || glyphs.empty())
            continue;
        const Font& font = *fonts_[id];

        // The subset: the glyphs used, at their own ids, without hinting or layout tables.
        hb_subset_input_t* input = hb_subset_input_create_or_fail();
        if (!input)
            continue;
        hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
        for (const auto& [g, text] : glyphs)
            hb_set_add(glyphSet, g);
        // Keeping glyph ids means the codes in page content and the /W array still match the
        // subset; glyph 0 keeps its outline.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS |
                                             HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
        // Tables for layout, hinting, vertical metrics and colour or bitmap glyphs are dropped,
        // leaving the outlines and the metrics.
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "mort", "feat",
                                "DSIG", "hdmx", "LTSH", "VDMX", "PCLT", "vhea", "vmtx", "VORG", "COLR", "CPAL",
                                "SVG ", "CBDT", "CBLC", "sbix", "EBDT", "EBLC", "gasp"})
            hb_set_add(drop, hb_tag_from_string(tag, 4));
        FacePtr subset(hb_subset_or_fail(font.face, input));
        hb_subset_input_destroy(input);
        if (!subset)
            continue;
        BlobPtr program(hb_face_reference_blob(subset.get()));
        const std::string_view programBytes = bytesOf(program.get());
        // A CFF table in the original face picks FontFile3 with /Subtype /OpenType and
        // CIDFontType0; otherwise the program is embedded as TrueType.
        BlobPtr cff(hb_face_reference_table(font.face, HB_TAG('C', 'F', 'F', ' ')));
        const bool isCff = hb_blob_get_length(cff.get()) > 0;

        // Metrics in thousandths of the em.
        const double scale = 1000.0 / font.unitsPerEm;
        BlobPtr headTable(hb_face_reference_table(font.face, HB_TAG('h', 'e', 'a', 'd')));
        BlobPtr postTable(hb_face_reference_table(font.face, HB_TAG('p', 'o', 's', 't')));
        const std::string_view head = bytesOf(headTable.get()), post = bytesOf(postTable.get());
        hb_position_t ascender = 0, descender = 0, capHeight = 0;
        hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
        hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
        hb_ot_metrics_get_position_with_fallback(font.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight);
        // The post table holds italicAngle at offset 4 as 16.16 fixed point and isFixedPitch at
        // offset 12.
        const double italicAngle = s32(post, 4) / 65536.0;
        const bool fixedPitch = s32(post, 12) != 0;
        char psName[128] = {};
        unsigned int psLength = sizeof psName;
        // psName starts zeroed, so a face without a PostScript name gives an empty string, and
        // plainName turns that into "Font".
        hb_ot_name_get_utf8(font.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &psLength, psName);
        const std::string baseName = subsetTag(id, glyphs) + "+" + plainName(psName);

        ContentBuffer descriptor;
        descriptor.raw("<< /Type /FontDescriptor /FontName /" + baseName + " /Flags ")
            .integer(4 | (fixedPitch ? 1 : 0) | (italicAngle != 0 ? 64 : 0))
            .raw("/FontBBox [ ")
            .num(s16(head, 36) * scale, 0).num(s16(head, 38) * scale, 0)
            .num(s16(head, 40) * scale, 0).num(s16(head, 42) * scale, 0)
            .raw("] /ItalicAngle ").num(italicAngle, 2)
            .raw("/Ascent ").num(ascender * scale, 0)
            .raw("/Descent ").num(descender * scale, 0)
            .raw("/CapHeight ").num((capHeight ? capHeight : ascender) * scale, 0)
            .raw("/StemV 80 >>");
        QPDFObjectHandle descriptorObject = pdf.makeIndirectObject(QPDFObjectHandle::parse(descriptor.text()));
        QPDFObjectHandle file = isCff ? deflatedStream(pdf, programBytes, "<< /Subtype /OpenType >>")
                                      : deflatedStream(pdf, programBytes, "<< /Length1 " + std::to_string(programBytes.size()) + " >>");
        descriptorObject.replaceKey(isCff ? "/FontFile3" : "/FontFile2", file);

        // Widths of runs of consecutive glyphs.
        ContentBuffer widths;
        widths.raw("[ ");
        // Consecutive glyph ids share one run: glyphs 3, 4, 5 and 9 give "3 [ w3 w4 w5 ] 9 [ w9
        // ]".
        for (auto it = glyphs.begin(); it != glyphs.end();) {
            uint32_t next = it->first;
            widths.integer(next).raw("[ ");
            while (it != glyphs.end() && it->first == next) {
                widths.num(font.width(next), 1);
                ++it, ++next;
            }
            widths.raw("] ");
        }
        widths.raw("]");

        QPDFObjectHandle cidFont = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype " + std::string(isCff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" +
            baseName + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " +
            (isCff ? "" : "/CIDToGIDMap /Identity ") + "/W " + widths.text() + " >>"));
        cidFont.replaceKey("/FontDescriptor", descriptorObject);
        QPDFObjectHandle type0 = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H >>"));
        type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cidFont}));
        // The ToUnicode map lets viewers copy and search the text shown with these glyph codes.
        type0.replaceKey("/ToUnicode", deflatedStream(pdf, toUnicodeMap(glyphs)));
        out[id] = type0;
    }
    return out;
}

} // namespace pdf::detail
