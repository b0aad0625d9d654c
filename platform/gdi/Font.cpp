#include "platform/gdi/Font.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/text/Utf16.h"

namespace corvane::gdi {
namespace {

const FaceMetrics& matchFace(const LogFont& f)
{
    const emf::FontFace& face = emf::FontCache::shared().face(
        platform::toUtf8(f.faceName), f.weight, f.italic != 0, f.pitchAndFamily);
    return FaceMetrics::of(face, f.weight >= 600, f.italic != 0);
}

// Layout makes a font for every run it measures, in a handful of distinct fonts: the last few
// matches of this thread answer without building the match key of the process-wide cache.
const FaceMetrics& metricsFor(const LogFont& f)
{
    struct Recent {
        std::u16string face;
        int32_t weight = -1;
        uint8_t italic = 0;
        uint8_t pitchAndFamily = 0;
        const FaceMetrics* metrics = nullptr;
    };
    thread_local std::array<Recent, 16> recent;
    thread_local size_t next = 0;
    for (const Recent& r : recent)
        if (r.metrics && r.weight == f.weight && r.italic == f.italic &&
            r.pitchAndFamily == f.pitchAndFamily && r.face == f.faceName)
            return *r.metrics;
    const FaceMetrics& metrics = matchFace(f);
    recent[next] = {f.faceName, f.weight, f.italic, f.pitchAndFamily, &metrics};
    next = (next + 1) % recent.size();
    return metrics;
}

int32_t whole(double v)
{
    return int32_t(std::lround(v));
}

} // namespace

Font::Font(const LogFont& logFont) : Font(logFont, 0) {}

Font Font::withEmSize(const LogFont& logFont, double em)
{
    return Font(logFont, std::max(em, 0.0));
}

Font::Font(const LogFont& logFont, double em) : logFont_(logFont), metrics_(&metricsFor(logFont))
{
    // The em as playback derives it: negative heights are the em, positive ones the cell.
    if (em > 0)
        em_ = em;
    else if (logFont.height < 0)
        em_ = -double(logFont.height);
    else if (logFont.height > 0)
        em_ = logFont.height / std::max(metrics_->ascent() + metrics_->descent(), 0.1);
    else
        em_ = 12;
    double stretch = 1;
    if (logFont.width != 0)
        stretch = std::clamp(std::fabs(double(logFont.width)) /
                                 std::max(metrics_->averageWidth() * em_, 1e-6),
                             0.05, 20.0);
    scaleX_ = em_ * stretch;
}

ExactMetrics Font::exactMetrics() const
{
    ExactMetrics m;
    m.em = em_;
    m.ascent = metrics_->ascent() * em_;
    m.descent = metrics_->descent() * em_;
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - em_;
    m.externalLeading = metrics_->externalLeading() * em_;
    m.aveCharWidth = metrics_->averageWidth() * scaleX_;
    m.maxCharWidth = metrics_->maxAdvance() * scaleX_;
    const emf::FontFace& face = metrics_->face();
    m.underlinePosition = -face.underlinePosition * em_;
    m.underlineThickness = face.underlineThickness * em_;
    m.strikeoutPosition = face.strikeoutPosition * em_;
    m.strikeoutThickness = face.strikeoutThickness * em_;
    return m;
}

TextMetrics Font::metrics() const
{
    const ExactMetrics e = exactMetrics();
    TextMetrics m;
    // The cell is rounded as a whole and the descent on its own, so ascent + descent is always
    // the rounded cell height.
    m.height = whole(e.height);
    m.descent = whole(e.descent);
    m.ascent = m.height - m.descent;
    m.internalLeading = std::max(0, m.height - whole(e.em));
    m.externalLeading = whole(e.externalLeading);
    m.aveCharWidth = whole(e.aveCharWidth);
    m.maxCharWidth = whole(e.maxCharWidth);
    m.weight = logFont_.weight > 0 ? logFont_.weight : FW_NORMAL;
    m.italic = logFont_.italic != 0;
    m.underlined = logFont_.underline != 0;
    m.struckOut = logFont_.strikeOut != 0;
    // Low bit set for a variable-pitch face, as GDI reports it (the sense is inverted there).
    m.pitchAndFamily = uint8_t((logFont_.pitchAndFamily & 0xF0) |
                               ((logFont_.pitchAndFamily & 0x03) == FIXED_PITCH ? 0 : 1));
    m.charSet = logFont_.charSet == DEFAULT_CHARSET ? ANSI_CHARSET : logFont_.charSet;
    return m;
}

void Font::exactAdvances(std::u16string_view text, std::vector<double>& out) const
{
    const size_t at = out.size();
    out.resize(at + text.size());
    metrics_->advances(text, out.data() + at);
    for (size_t i = at; i < out.size(); ++i)
        out[i] *= scaleX_;
}

double Font::exactWidth(std::u16string_view text) const
{
    thread_local std::vector<double> advances; // kept: layout measures words by the million
    advances.clear();
    exactAdvances(text, advances);
    double width = 0;
    for (double a : advances)
        width += a;
    return width;
}

std::vector<int32_t> Font::charAdvances(std::u16string_view text) const
{
    std::vector<double> exact;
    exactAdvances(text, exact);
    std::vector<int32_t> result(exact.size());
    std::transform(exact.begin(), exact.end(), result.begin(), whole);
    return result;
}

Size Font::textExtent(std::u16string_view text) const
{
    Size size;
    for (int32_t a : charAdvances(text))
        size.cx += a;
    size.cy = metrics().height;
    return size;
}

} // namespace corvane::gdi
