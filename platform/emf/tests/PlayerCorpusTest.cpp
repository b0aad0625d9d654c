// Every file of the shared corpus plays into a PDF without a cairo error, and the strings its
// text records carry can be read back out of that PDF. Damaged files play without crashing.

#include <cairo.h>

#include <map>

#include <gtest/gtest.h>

#include "PlayerSupport.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"
#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"
#include "support/Corpus.h"

namespace corvane::emf {
namespace {

constexpr uint32_t kGlyphIndex = 0x10;
constexpr uint8_t kSymbolCharset = 2;

// The strings of a file's text records, read here on their own so the test does not share the
// player's reading. Glyph-index strings carry no characters and are left out, as are strings
// drawn with a symbol-charset font (their letters stand for pictures, not text). 8-bit strings
// keep their ASCII characters only.
std::vector<std::u32string> recordStrings(const Metafile& m)
{
    std::vector<std::u32string> out;
    std::map<uint32_t, uint8_t> fontCharset;
    uint8_t charset = 0;
    auto take = [&](const RecordReader& r, uint32_t chars, uint32_t offString, uint32_t options, bool wide) {
        if ((options & kGlyphIndex) || charset == kSymbolCharset || !r.has(offString, uint64_t(chars) * (wide ? 2 : 1)))
            return;
        std::u32string s;
        for (uint32_t i = 0; i < chars; ++i) {
            if (wide) {
                char16_t c = r.u16(offString + 2 * i);
                if (c >= 0xD800 && c < 0xE000)
                    continue; // pairs: compared by their neighbours
                s.push_back(c);
            } else if (uint8_t b = r.u8(offString + i); b < 0x80) {
                s.push_back(b);
            }
        }
        out.push_back(s);
    };
    for (const EmfRecord& rec : m.records()) {
        RecordReader r(rec);
        try {
            switch (rec.type) {
            case EMR_EXTCREATEFONTINDIRECTW: fontCharset[r.u32(8)] = r.u8(35); break;
            case EMR_SELECTOBJECT:
                if (auto it = fontCharset.find(r.u32(8)); it != fontCharset.end())
                    charset = it->second;
                else if (r.u32(8) >= 0x8000000A && r.u32(8) <= 0x80000011)
                    charset = 0;
                break;
            case EMR_EXTTEXTOUTW:
            case EMR_EXTTEXTOUTA:
                take(r, r.u32(44), r.u32(48), r.u32(52), rec.type == EMR_EXTTEXTOUTW);
                break;
            case EMR_POLYTEXTOUTW:
            case EMR_POLYTEXTOUTA:
                for (uint32_t i = 0, n = r.u32(36); i < n && r.has(40 + 40 * uint64_t(i), 40); ++i) {
                    const size_t at = 40 + 40 * size_t(i);
                    take(r, r.u32(at + 8), r.u32(at + 12), r.u32(at + 16), rec.type == EMR_POLYTEXTOUTW);
                }
                break;
            case EMR_SMALLTEXTOUT: {
                const uint32_t options = r.u32(20);
                take(r, r.u32(16), (options & 0x100) ? 36 : 52, options & ~kGlyphIndex, !(options & 0x200));
                break;
            }
            default: break;
            }
        } catch (const EmfError&) {
            // A text record too short for its structure draws nothing, so it is not looked for.
        }
    }
    return out;
}

// Files (or name prefixes) whose strings are not all found, and why. Each must still play without
// error and show at least one of its strings.
struct TextException {
    const char* prefix;
    const char* reason;
};
constexpr TextException kTextExceptions[] = {
    {"ea-EA-test-file-", "the plain records (the fallback behind the EMF+ ones) draw the diagram above the "
                         "frame: bounds start 500 pixels above it; only the title lies on the page, the same "
                         "with a second renderer"},
    {"test-076.emf", "labels of points outside the plot lie beyond the page edge"},
    {"test-079.emf", "labels of points outside the plot lie beyond the page edge"},
    {"test-121.emf", "labels of points outside the plot lie beyond the page edge"},
    {"test-135.emf", "one label runs past the right edge of the page"},
    {"test-167.emf", "the last line of text lies below the frame (bounds reach 695 of 658 pixels)"},
};

const TextException* textException(const std::string& name)
{
    for (const auto& e : kTextExceptions)
        if (name.rfind(e.prefix, 0) == 0)
            return &e;
    return nullptr;
}

TEST(EmfPlayerCorpus, EveryFilePlaysIntoPdfWithItsText)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = corvane::test::corpusFiles("emf");
    ASSERT_FALSE(files.empty());
    size_t strings = 0, found = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Metafile m = Metafile::fromFile(file.string());
        const test::PdfResult pdf = test::renderPdf(m);
        ASSERT_TRUE(pdf.report.ok()) << cairo_status_to_string(pdf.report.status);
        ASSERT_EQ(pdf.status, CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(pdf.report.damaged, 0u) << pdf.report.firstDamage;

        const std::vector<std::u32string> wanted = recordStrings(m);
        if (wanted.empty())
            continue;
        const std::optional<std::string> text = test::pdfText(pdf.bytes);
        if (!text)
            GTEST_SKIP() << "pdftotext is not installed";
        const std::u32string have = test::squeeze(test::toUtf32(*text));
        std::vector<std::u32string> missing;
        for (const auto& s : wanted) {
            const std::u32string want = test::squeeze(s);
            if (want.empty())
                continue;
            ++strings;
            if (have.find(want) != std::u32string::npos)
                ++found;
            else
                missing.push_back(want);
        }
        if (const TextException* exception = textException(file.filename().string())) {
            EXPECT_LT(missing.size(), wanted.size()) << exception->reason;
        } else {
            std::string list;
            for (size_t i = 0; i < missing.size() && i < 5; ++i) {
                std::string utf8;
                for (char32_t c : missing[i])
                    utf8 += c < 0x80 ? char(c) : '?';
                list += " [" + utf8 + "]";
            }
            EXPECT_TRUE(missing.empty()) << missing.size() << " of " << wanted.size() << " strings missing:" << list;
        }
    }
    std::printf("%zu of %zu strings found in the PDFs\n", found, strings);
}

TEST(EmfPlayerCorpus, DamagedFilesPlayWithoutHarm)
{
    CORVANE_REQUIRE_CORPUS();
    const auto files = corvane::test::corpusFiles("emf-corrupted");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::optional<Metafile> m;
        try {
            m.emplace(Metafile::fromFile(file.string()));
        } catch (const EmfError&) {
            continue; // refused by the reader: nothing to play
        }
        const test::PdfResult pdf = test::renderPdf(*m);
        EXPECT_TRUE(pdf.report.ok()) << cairo_status_to_string(pdf.report.status);
        EXPECT_EQ(pdf.status, CAIRO_STATUS_SUCCESS);
        const test::Image image = test::renderImage(*m, 200, 200);
        EXPECT_TRUE(image.report.ok());
    }
}

} // namespace
} // namespace corvane::emf
