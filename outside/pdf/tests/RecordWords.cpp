/*
 * Plays a metafile into TextProbe, a canvas that draws nothing. It tracks the current matrix
 * through save and restore, records each actual-text span it is given, and notes whether any glyph
 * shown inside a span lands on the page. pdfPageTexts runs pdftotext and splits its output at form
 * feeds. wholeWords then looks for the words of the on-page spans among the whitespace-separated
 * words of a page's text.
 */
#include "outside/pdf/tests/RecordWords.h"

#include <set>
#include <sstream>

#include "outside/pdf/tests/PdfFixtures.h"
#include "platform/emf/Canvas.h"
#include "platform/emf/Player.h"
#include "platform/text/Utf16.h"

namespace pdf::test {

namespace {

using corvane::emf::GlyphRun;
using corvane::emf::Path;

// A canvas that draws nothing and notes the strings of text records and where their glyphs go.
class TextProbe final : public corvane::emf::Canvas {
public:
    TextProbe(double width, double height) : width_(width), height_(height) {}
    std::vector<RecordText> texts;

    // Saved matrices form a stack. A restore with nothing saved keeps the current matrix instead
    // of failing.
    void save() override { saved_.push_back(ctm_); }
    void restore() override
    {
        if (!saved_.empty()) {
            ctm_ = saved_.back();
            saved_.pop_back();
        }
    }
    cairo_matrix_t matrix() const override { return ctm_; }
    void setMatrix(const cairo_matrix_t& m) override { ctm_ = m; }
    void newPath() override {}
    void newSubPath() override {}
    void moveTo(double, double) override {}
    void lineTo(double, double) override {}
    void curveTo(double, double, double, double, double, double) override {}
    void closePath() override {}
    void rectangle(double, double, double, double) override {}
    void arc(double, double, double, double, double, bool) override {}
    bool hasCurrentPoint() const override { return false; }
    Path copyPath(bool) const override { return {}; }
    void appendPath(const Path&) override {}
    void pathExtents(double& x1, double& y1, double& x2, double& y2) const override { x1 = y1 = x2 = y2 = 0; }
    void glyphPath(const GlyphRun&) override {}
    void setSourceRgba(double, double, double, double) override {}
    void setSource(cairo_pattern_t*) override {}
    void setOperator(cairo_operator_t) override {}
    void setFillRule(cairo_fill_rule_t) override {}
    void setLineWidth(double) override {}
    void setLineCap(cairo_line_cap_t) override {}
    void setLineJoin(cairo_line_join_t) override {}
    void setMiterLimit(double) override {}
    void setDash(const double*, int, double) override {}
    void fill(bool) override {}
    void stroke(bool) override {}
    void clip() override {}
    void paint(double) override {}
    // Glyphs are only looked at between beginActualText and endActualText. Because open_ is only
    // set after a push, texts.back() always exists here.
    void showGlyphs(const GlyphRun& run) override
    {
        if (!open_)
            return;
        for (const cairo_glyph_t& g : run.glyphs) {
            double x = g.x, y = g.y;
            // Each glyph origin is mapped through the current matrix into page units before the
            // bounds test. The edges count as inside, so a glyph at x = width still marks the span
            // as on the page.
            cairo_matrix_transform_point(&ctm_, &x, &y);
            if (x >= 0 && y >= 0 && x <= width_ && y <= height_)
                texts.back().onPage = true;
        }
    }
    void beginActualText(std::u16string_view text) override
    {
        // Each span starts off the page and is marked on it by the first glyph that lands inside.
        texts.push_back({std::u16string(text), false});
        open_ = true;
    }
    void endActualText() override { open_ = false; }
    cairo_status_t status() const override { return CAIRO_STATUS_SUCCESS; }

private:
    double width_, height_;
    cairo_matrix_t ctm_{1, 0, 0, 1, 0, 0};
    std::vector<cairo_matrix_t> saved_;
    bool open_ = false;
};

std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

std::vector<RecordText> recordTexts(const corvane::emf::Metafile& metafile)
{
    // The page size from the metafile header gives the bounds that showGlyphs tests against.
    const corvane::emf::PageSize page = corvane::emf::pageSize(metafile.header());
    TextProbe probe(page.width, page.height);
    corvane::emf::play(metafile, probe);
    return std::move(probe.texts);
}

std::optional<std::vector<std::string>> pdfPageTexts(const std::string& path, bool raw)
{
    std::vector<std::string> args = {"pdftotext", "-q", "-enc", "UTF-8"};
    if (raw)
        args.push_back("-raw");
    args.push_back(path);
    args.push_back("-");
    std::string text;
    // Any non-zero status gives nothing, including -1 when pdftotext could not be started.
    if (runProgram(std::move(args), &text) != 0)
        return std::nullopt;
    std::vector<std::string> pages;
    size_t start = 0;
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into {"a", "b"}. Any text
    // after the last form feed is dropped.
    for (size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
        pages.push_back(text.substr(start, end - start));
    return pages;
}

WordCount wholeWords(const std::vector<RecordText>& records, const std::string& text)
{
    const std::vector<std::string> have = wordsOf(text);
    // The set answers exact matches quickly; the vector is kept for the substring search below.
    const std::set<std::string> whole(have.begin(), have.end());
    WordCount count;
    for (const RecordText& record : records) {
        if (!record.onPage)
            continue;
        const std::vector<std::string> words = wordsOf(corvane::platform::toUtf8(record.text));
        for (size_t i = 0; i < words.size(); ++i) {
            ++count.total;
            if (whole.count(words[i])) {
                ++count.found;
            } else if (i == 0 || i + 1 == words.size()) {
                for (const std::string& w : have)
                    if (w.find(words[i]) != std::string::npos) {
                        ++count.found;
                        break;
                    }
            }
        }
    }
    return count;
}

} // namespace pdf::test
