/*
 * Lays a text body out into lines and positioned characters, and turns run styles into font specs.
 * layoutText works one paragraph at a time: it expands runs into characters with measured advances
 * (slide-number fields become the number), places a bullet for the paragraph's first line, breaks
 * lines greedily at spaces, sizes each line from its largest font, aligns it, and appends a
 * paragraph-end character between paragraphs. Line positions are built from a y of 0 and shifted
 * once at the end by the frame's top and the vertical anchor, while character x values are final
 * when placed. bounds reads the finished layout to report the box of a character range.
 */
#include "outside/office/powerpoint/layout/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Utf16.h"

namespace corvane::office::powerpoint {

print::FontSpec fontOf(const RunStyle& s)
{
    print::FontSpec f;
    f.face = s.face;
    // The size is clamped to 0.5 pt, so a zero or negative size still gives a usable font.
    f.size = std::max(0.5, s.size);
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    f.strikeOut = s.strike;
    return f;
}

print::RectPt TextLayout::bounds(size_t start, size_t length) const
{
    print::RectPt box{frame.left, frame.top, frame.left, frame.top};
    bool any = false;
    for (size_t i = start; i < std::min(chars.size(), start + length); ++i) {
        const LaidChar& c = chars[i];
        if (c.line >= lines.size()) continue;
        const LaidLine& l = lines[c.line];
        const print::RectPt r{c.x, l.top, c.x + c.advance, l.top + l.height};
        // The first counted character replaces the starting box, so the frame corner is not part
        // of the union; with no counted characters the zero-size box at the frame's top-left is
        // returned.
        if (!any) box = r;
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
        any = true;
    }
    return box;
}

namespace {

struct Metrics {
    double ascent, descent, advanceOf;
};

} // namespace

TextLayout layoutText(const TextBody& body, const print::RectPt& shape, int slideNumber)
{
    TextLayout out;
    // A fontScale of 0 or less means no scaling.
    const double scale = body.fontScale > 0 ? body.fontScale : 1;
    const print::RectPt frame{shape.left + body.insetLeft, shape.top + body.insetTop, shape.right - body.insetRight,
                              shape.bottom - body.insetBottom};
    out.frame = frame;
    // Without wrapping the width is effectively unlimited, so only "\v" breaks lines; with
    // wrapping it is at least 1 pt.
    const double width = body.wrap ? std::max(1.0, frame.width()) : 1e9;

    double y = 0; // from the frame's top, moved by the anchor at the end
    bool firstParagraph = true;
    for (size_t pi = 0; pi < body.paragraphs.size(); ++pi) {
        const Paragraph& p = body.paragraphs[pi];
        // spaceBefore is skipped for the first paragraph, while spaceAfter is added after every
        // paragraph, the last one included.
        if (!firstParagraph)
            y += p.spaceBefore;
        firstParagraph = false;
        // The paragraph's characters with their styles.
        struct Item {
            char16_t c;
            const TextRun* run;
            RunStyle style;
            double advance;
        };
        std::vector<Item> items;
        for (const TextRun& r : p.runs) {
            RunStyle style = r.style;
            style.size *= scale;
            std::u16string text = r.text;
            if (r.field == TextRun::Field::SlideNumber)
                text = platform::toUtf16(std::to_string(slideNumber));
            std::vector<double> advances;
            print::measuringFont(fontOf(style)).exactAdvances(text, advances);
            for (size_t i = 0; i < text.size(); ++i)
                items.push_back({text[i], &r, style, text[i] == u'\v' ? 0 : advances[i]});
        }
        RunStyle endStyle = p.endStyle;
        endStyle.size *= scale;
        // The reduction shrinks the multiple; for example, lineSpacing 1.2 with a reduction of 0.1
        // gives 1.08.
        const double spacingFactor = p.lineSpacing * (1 - body.spacingReduction);

        // Break into lines: at spaces, at line breaks, within a word only when it fills a line.
        size_t start = 0;
        bool firstLine = true;
        if (!p.bullet.empty()) {
            Bullet b;
            // "#" numbers by the paragraph's position in the body, so the third paragraph shows
            // "3." whatever its level.
            b.text = p.bullet == u"#" ? platform::toUtf16(std::to_string(pi + 1) + ".") : p.bullet;
            b.style = p.bulletStyle;
            // The bullet takes the first character's scaled size times bulletScale, and an empty
            // paragraph uses its end style's size.
            b.style.size = (items.empty() ? endStyle.size : items.front().style.size) * p.bulletScale;
            // A bullet without a colour of its own takes its first character's.
            if (!p.bulletColored && !items.empty()) b.style.color = items.front().style.color;
            b.x = frame.left + p.marginLeft + p.indent;
            // The bullet belongs to the line about to be created, the paragraph's first one.
            b.line = out.lines.size();
            out.bullets.push_back(b);
        }
        do {
            const double lineLeft = frame.left + p.marginLeft + (firstLine ? p.indent : 0) +
                                    (firstLine && !p.bullet.empty() && p.indent >= 0 ? 0 : 0);
            // With a bullet and a negative indent the first line hangs: for marginLeft 27 and
            // indent -27 the bullet sits at the frame's left and the text starts 27 pt in.
            const double textLeft = firstLine && !p.bullet.empty() && p.indent < 0 ? frame.left + p.marginLeft : lineLeft;
            const double available = std::max(1.0, width - (textLeft - frame.left));
            size_t end = start;
            double used = 0;
            size_t lastSpace = std::string::npos;
            // "\v" ends the line and stays on it. A non-space character that would overflow ends
            // the line, unless it is the line's first character, so each line takes at least one.
            // The line goes back to just after its last space if it has one, and otherwise the
            // word breaks there. For example, with 100 pt available and 20 pt glyphs, "aaa bbb"
            // lays out "aaa b" to 100 pt, then the second b overflows and the line becomes "aaa ",
            // leaving "bbb" for the next. Spaces never overflow, so they hang past the edge.
            while (end < items.size()) {
                if (items[end].c == u'\v') {
                    ++end;
                    break;
                }
                if (used + items[end].advance > available && end > start && items[end].c != u' ') {
                    if (lastSpace != std::string::npos && lastSpace >= start)
                        end = lastSpace + 1;
                    break;
                }
                if (items[end].c == u' ') lastSpace = end;
                used += items[end].advance;
                ++end;
            }
            // The line's height from its largest font.
            double ascent = 0, descent = 0;
            for (size_t i = start; i < end; ++i) {
                const gdi::ExactMetrics m = print::measuringFont(fontOf(items[i].style)).exactMetrics();
                ascent = std::max(ascent, m.ascent);
                descent = std::max(descent, m.descent);
            }
            // A line with no characters, such as that of an empty paragraph, takes its height from
            // the paragraph's end style; the do-while loop gives such a paragraph exactly one
            // line.
            if (start == end) {
                const gdi::ExactMetrics m = print::measuringFont(fontOf(endStyle)).exactMetrics();
                ascent = m.ascent;
                descent = m.descent;
            }
            LaidLine line;
            line.top = y;
            // Exact point spacing sets the height with the baseline one descent above the bottom;
            // a multiple scales both, so an ascent of 14, a descent of 4 and a factor of 1.5 give
            // a height of 27 and a baseline 21 below the top.
            line.height = p.lineSpacingPoints ? *p.lineSpacingPoints : (ascent + descent) * spacingFactor;
            line.baseline = y + line.height - descent * (p.lineSpacingPoints ? 1 : spacingFactor);
            // Alignment of the line's visible width (trailing spaces hang).
            double visible = 0;
            size_t last = end;
            while (last > start && (items[last - 1].c == u' ' || items[last - 1].c == u'\v')) --last;
            for (size_t i = start; i < last; ++i) visible += items[i].advance;
            double x = textLeft;
            double extraPerSpace = 0;
            const double slack = available - visible;
            if (p.align == Paragraph::Align::Center) x += slack / 2;
            else if (p.align == Paragraph::Align::Right) x += slack;
            else if (p.align == Paragraph::Align::Justify && end < items.size()) {
                size_t spaces = 0;
                for (size_t i = start; i < last; ++i) spaces += items[i].c == u' ';
                if (spaces) extraPerSpace = slack / double(spaces);
            }
            if (!body.wrap && p.align != Paragraph::Align::Left) {
                // Without wrapping the frame's width still places the text.
                const double frameWidth = frame.width() - (textLeft - frame.left);
                x = textLeft + (p.align == Paragraph::Align::Center ? (frameWidth - visible) / 2
                                : p.align == Paragraph::Align::Right ? frameWidth - visible : 0);
            }
            const size_t lineIndex = out.lines.size();
            out.lines.push_back(line);
            for (size_t i = start; i < end; ++i) {
                LaidChar c;
                c.c = items[i].c;
                c.line = lineIndex;
                c.x = x;
                // Extra justification width is added to the space's own advance, so drawing and
                // bounds both include it.
                c.advance = items[i].advance + (items[i].c == u' ' && i < last ? extraPerSpace : 0);
                c.run = items[i].run;
                c.style = items[i].style;
                out.chars.push_back(c);
                x += c.advance;
            }
            y += line.height;
            start = end;
            firstLine = false;
        } while (start < items.size());
        y += p.spaceAfter;
        if (pi + 1 < body.paragraphs.size()) {
            // The paragraph's end ("\r") sits after its last character.
            LaidChar end;
            end.c = u'\r';
            end.line = out.lines.empty() ? 0 : out.lines.size() - 1;
            end.x = out.chars.empty() ? frame.left : out.chars.back().x + out.chars.back().advance;
            end.style = endStyle;
            out.chars.push_back(end);
        }
    }
    // The anchor moves the block within the frame.
    double offset = frame.top;
    // Middle shifts the block by half the leftover height and Bottom by all of it; for example, a
    // 100 pt frame holding 40 pt of text moves down 30 pt for Middle. Overflowing text gives a
    // negative shift and rises above the frame's top.
    if (body.anchor == TextBody::Anchor::Middle) offset += (frame.height() - y) / 2;
    else if (body.anchor == TextBody::Anchor::Bottom) offset += frame.height() - y;
    for (LaidLine& l : out.lines) {
        l.top += offset;
        l.baseline += offset;
    }
    return out;
}

} // namespace corvane::office::powerpoint
