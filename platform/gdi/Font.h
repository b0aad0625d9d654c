#pragma once
// A screen font (what CreateFontIndirectW makes): a logical font matched to a real face with
// exactly the face map the EMF player uses, so text measured here is the text playback draws.
// Sizes are in device units; a font is a small value, cheap to copy, safe to share between threads.
//
//     gdi::Font font({.height = -11, .weight = gdi::FW_BOLD, .faceName = u"Arial"});
//     gdi::TextMetrics tm = font.metrics();         // tmHeight, tmAveCharWidth, ...
//     gdi::Size s = font.textExtent(u"Total");      // GetTextExtentPoint32W
//     double w = font.exactWidth(u"Total");        // the same width without rounding

#include <string_view>
#include <vector>

#include "platform/gdi/FaceMetrics.h"
#include "platform/gdi/LogFont.h"
#include "platform/gdi/TextMetrics.h"

namespace corvane::gdi {

class Font {
public:
    explicit Font(const LogFont& logFont);
    // The font with a character height of `em` device units, which need not be whole (layout in
    // points of fractional sizes); the LogFont's height is ignored.
    static Font withEmSize(const LogFont& logFont, double em);

    const LogFont& logFont() const { return logFont_; }
    // The family of the face the font was matched to ("Liberation Sans" for Arial here).
    const std::string& family() const { return metrics_->face().family; }
    const emf::FontFace& face() const { return metrics_->face(); }
    double emSize() const { return em_; }

    TextMetrics metrics() const;        // GetTextMetricsW
    ExactMetrics exactMetrics() const;  // the same, unrounded

    // GetTextExtentPoint32W: the sum of the characters' whole-unit advances, and tmHeight.
    Size textExtent(std::u16string_view text) const;
    // The whole-unit advance of each UTF-16 code unit (GetTextExtentExPointW's widths, the dx
    // array ExtTextOutW takes); the second unit of a surrogate pair gets 0.
    std::vector<int32_t> charAdvances(std::u16string_view text) const;
    // Advances without rounding, one per code unit, appended to `out`.
    void exactAdvances(std::u16string_view text, std::vector<double>& out) const;
    double exactWidth(std::u16string_view text) const;
    double exactAdvance(char32_t c) const { return metrics_->advance(c) * scaleX_; }

private:
    Font(const LogFont& logFont, double em);

    LogFont logFont_;
    const FaceMetrics* metrics_;
    double em_ = 12;
    double scaleX_ = 12; // em times the width stretch
};

} // namespace corvane::gdi
