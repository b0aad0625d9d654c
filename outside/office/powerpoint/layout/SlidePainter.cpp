/*
 * Paints one slide onto a page canvas by building a Painter for it and walking its drawing in a
 * fixed order: the background colour, then the background picture, the inherited master and layout
 * shapes, the slide's own shapes, the layout's footer placeholders the slide lacks, and finally
 * the comment markers. Everything after the background is clipped to the slide rectangle between
 * pushClip and popClip. Shapes dispatch on kind: groups recurse, pictures and tables have their
 * own drawing, charts draw nothing, and the rest get an outline and then their text, laid out by
 * layoutText with the slide's number. Pictures come from the caller's PictureSource by part name,
 * and a null result skips that picture.
 */
#include "outside/office/powerpoint/layout/SlidePainter.h"

#include <cmath>

#include "platform/text/Utf16.h"

namespace corvane::office::powerpoint {

namespace {

using print::PointPt;
using print::RectPt;
using print::Stroke;

// Painter holds only references, so the canvas, deck and picture source must outlive the single
// paint call made on it.
class Painter {
public:
    // The slide is taken by index with no bounds check, so the index must be below
    // deck.slides.size(); number_ is computed once here for slide-number fields.
    Painter(print::PageCanvas& canvas, const Presentation& deck, size_t index, const PictureSource& pictures)
        : canvas_(canvas), deck_(deck), slide_(deck.slides[index]), number_(slideNumberOf(deck, index)), pictures_(pictures)
    {
    }

    void paint(const SlidePrintOptions& options)
    {
        const RectPt page{0, 0, deck_.slideWidth, deck_.slideHeight};
        // The colour is filled first so a background picture covers it, and both are drawn before
        // the clip is pushed.
        if (slide_.background.color) canvas_.fillRect(page, *slide_.background.color);
        if (!slide_.background.picturePart.empty())
            if (auto p = pictures_(slide_.background.picturePart)) canvas_.picture(page, *p);
        canvas_.pushClip(page);
        // Inherited drawings go first so the slide's own shapes paint over them, and their shapes
        // are not filtered by the header and footer flags.
        for (const MasterDrawing* d : slide_.inherited)
            for (const Shape& s : d->shapes) shape(s);
        // These record which footer placeholders the slide has even when its flags hide them, so a
        // hidden slide placeholder still stops the layout's copy from being drawn.
        bool hasFooter = false, hasDate = false, hasNumber = false;
        for (const Shape& s : slide_.shapes) {
            hasFooter = hasFooter || s.placeholder == "ftr";
            hasDate = hasDate || s.placeholder == "dt";
            hasNumber = hasNumber || s.placeholder == "sldNum";
            if (!shownByFlags(s)) continue;
            shape(s);
        }
        // A flag turned on for a slide without the placeholder shows the layout's.
        for (const Shape& s : slide_.layoutFooters) {
            const bool missing = (s.placeholder == "ftr" && !hasFooter) || (s.placeholder == "dt" && !hasDate) ||
                                 (s.placeholder == "sldNum" && !hasNumber);
            // For example, with numberVisible set and no sldNum shape on the slide, the layout's
            // sldNum shape is drawn, but only if it has non-empty text.
            if (missing && shownByFlags(s) && s.text && !s.text->empty()) shape(s);
        }
        // Markers come last so they sit above every shape, still inside the slide clip.
        if (options.comments) commentMarkers();
        canvas_.popClip();
    }

private:
    // Shapes that are not footer, date or number placeholders always pass.
    bool shownByFlags(const Shape& s) const
    {
        if (s.placeholder == "ftr") return slide_.footerVisible;
        if (s.placeholder == "dt") return slide_.dateVisible;
        if (s.placeholder == "sldNum") return slide_.numberVisible;
        return true;
    }

    static Stroke strokeOf(const LineStyle& l)
    {
        Stroke s;
        s.width = l.width;
        s.color = l.color;
        // Dash codes 1, 2 and 3 map to dash, dot and dash-dot; 0 and any other value give a solid
        // line.
        s.dash = l.dash == 1 ? Stroke::Dash::Dash : l.dash == 2 ? Stroke::Dash::Dot : l.dash == 3 ? Stroke::Dash::DashDot : Stroke::Dash::Solid;
        return s;
    }

    // Nothing is drawn when a shape has neither a fill nor a visible line; round presets such as
    // pie and donut are all drawn as the ellipse of their box.
    void outline(const Shape& s)
    {
        const RectPt r{s.x, s.y, s.x + s.width, s.y + s.height};
        const std::optional<Stroke> stroke = s.line.visible ? std::optional<Stroke>(strokeOf(s.line)) : std::nullopt;
        if (!s.fill && !stroke) return;
        const std::string& g = s.geometry;
        if (g == "ellipse" || g == "circle" || g == "smileyFace" || g == "donut" || g == "flowChartConnector" ||
            g == "pie" || g == "chord" || g == "noSmoking") {
            canvas_.ellipse(r, s.fill, stroke);
        } else if (g == "line" || g == "straightConnector1" || s.kind == Shape::Kind::Connector) {
            // Lines and connectors run diagonally across their box from top-left to bottom-right,
            // and flips swap the ends, so flipH alone draws top-right to bottom-left; the fill is
            // ignored, and without a stroke nothing is drawn.
            if (stroke) {
                double x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
                if (s.flipH) std::swap(x1, x2);
                if (s.flipV) std::swap(y1, y2);
                canvas_.line(x1, y1, x2, y2, *stroke);
            }
        } else if (g == "triangle") {
            const PointPt p[] = {{(r.left + r.right) / 2, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
            canvas_.polygon(p, s.fill, stroke);
        } else if (g == "rtTriangle") {
            const PointPt p[] = {{r.left, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
            canvas_.polygon(p, s.fill, stroke);
        } else if (g == "diamond") {
            const PointPt p[] = {{(r.left + r.right) / 2, r.top}, {r.right, (r.top + r.bottom) / 2},
                                 {(r.left + r.right) / 2, r.bottom}, {r.left, (r.top + r.bottom) / 2}};
            canvas_.polygon(p, s.fill, stroke);
        } else if (g == "rightArrow" || g == "leftArrow") {
            // The head is half the width capped at the height, and the shaft is the middle half of
            // the height; a 100 by 40 box gives a 40 pt head, a shaft from 10 to 30 pt down, and
            // the tip at the right edge.
            const double head = std::min(r.width() / 2, r.height());
            const double shaftTop = r.top + r.height() / 4, shaftBottom = r.bottom - r.height() / 4;
            std::vector<PointPt> p = {{r.left, shaftTop}, {r.right - head, shaftTop}, {r.right - head, r.top}, {r.right, (r.top + r.bottom) / 2},
                                      {r.right - head, r.bottom}, {r.right - head, shaftBottom}, {r.left, shaftBottom}};
            // Mirrors each point across the box's vertical centre line, turning the right arrow
            // into a left one.
            if (g == "leftArrow")
                for (PointPt& q : p) q.x = r.left + r.right - q.x;
            canvas_.polygon(p, s.fill, stroke);
        } else {
            // Rectangles, rounded and snipped ones, action buttons and freeforms: their box.
            if (s.fill) canvas_.fillRect(r, *s.fill);
            if (stroke) canvas_.strokeRect(r, *stroke);
        }
    }

    void text(const TextBody& body, const RectPt& box)
    {
        const TextLayout layout = layoutText(body, box, number_);
        // Bullets are drawn at their line's baseline, and a bullet whose line index is past the
        // laid lines is skipped.
        for (const Bullet& b : layout.bullets) {
            if (b.line >= layout.lines.size()) continue;
            canvas_.text(b.x, layout.lines[b.line].baseline, b.text, fontOf(b.style), b.style.color);
        }
        // Runs of characters on one line with one style draw as one record.
        size_t i = 0;
        while (i < layout.chars.size()) {
            const LaidChar& first = layout.chars[i];
            size_t j = i;
            std::u16string run;
            std::vector<double> advances;
            // A group ends when the line, the run pointer or the size changes; paragraph ends have
            // a null run, so they form their own groups, and once "\r" and "\v" are dropped those
            // groups are empty and draw nothing.
            while (j < layout.chars.size() && layout.chars[j].line == first.line && layout.chars[j].run == first.run &&
                   layout.chars[j].style.size == first.style.size) {
                const char16_t c = layout.chars[j].c;
                if (c != u'\r' && c != u'\v') {
                    run.push_back(c);
                    // Advances stay parallel to the run text, so the canvas places each character
                    // where the layout put it, including justified spaces.
                    advances.push_back(layout.chars[j].advance);
                }
                ++j;
            }
            if (!run.empty() && first.line < layout.lines.size()) {
                // A positive baselineShift raises the text by that fraction of the unreduced size,
                // and the glyphs shrink to two-thirds; for example, 18 pt with a shift of 0.3
                // rises 5.4 pt and draws at 12 pt.
                const double shift = -first.style.baselineShift * first.style.size;
                RunStyle style = first.style;
                if (first.style.baselineShift != 0) style.size *= 2.0 / 3;
                canvas_.text(first.x, layout.lines[first.line].baseline + shift, run, fontOf(style), style.color, advances);
            }
            // Guarantees progress even if the inner loop took no character.
            i = std::max(j, i + 1);
        }
    }

    void table(const Shape& s)
    {
        // Rows stack down from the shape's top, and a row with no height entry counts as 20 pt.
        double y = s.y;
        for (size_t r = 0; r < s.table.size(); ++r) {
            const double h = r < s.rowHeights.size() ? s.rowHeights[r] : 20;
            double x = s.x;
            size_t column = 0;
            for (const TableCell& cell : s.table[r]) {
                double w = 0;
                // A cell's box covers the grid columns and rows it spans that exist, but is never
                // shorter than its own row.
                for (int k = 0; k < cell.gridSpan && column + size_t(k) < s.columnWidths.size(); ++k)
                    w += s.columnWidths[column + size_t(k)];
                double hh = 0;
                for (int k = 0; k < cell.rowSpan && r + size_t(k) < s.rowHeights.size(); ++k)
                    hh += s.rowHeights[r + size_t(k)];
                if (!cell.merged) {
                    const RectPt box{x, y, x + w, y + std::max(hh, h)};
                    if (cell.fill) canvas_.fillRect(box, *cell.fill);
                    // The border is 0.75 pt, white on filled cells and black on unfilled ones.
                    canvas_.strokeRect(box, {.width = 0.75, .color = cell.fill ? 0xFFFFFFu : 0x000000u});
                    text(cell.text, box);
                }
                // x steps one grid column per cell, so a row must list a cell for every column,
                // with the covered ones marked merged, for later cells to land in their columns.
                x += column < s.columnWidths.size() ? s.columnWidths[column] : w;
                column += 1;
            }
            y += h;
        }
    }

    void shape(const Shape& s)
    {
        // A hidden group skips all its children.
        if (s.hidden) return;
        switch (s.kind) {
        case Shape::Kind::Group:
            for (const Shape& c : s.children) shape(c);
            return;
        case Shape::Kind::Picture:
            if (!s.picturePart.empty())
                if (auto p = pictures_(s.picturePart)) canvas_.picture({s.x, s.y, s.x + s.width, s.y + s.height}, *p);
            // A picture's outline is its box drawn with the shape's line style.
            if (s.line.visible) canvas_.strokeRect({s.x, s.y, s.x + s.width, s.y + s.height}, strokeOf(s.line));
            return;
        case Shape::Kind::Table:
            table(s);
            return;
        case Shape::Kind::Chart:
            return;
        default:
            break;
        }
        outline(s);
        if (s.text && !s.text->empty())
            text(*s.text, {s.x, s.y, s.x + s.width, s.y + s.height});
    }

    void commentMarkers()
    {
        const print::FontSpec font{.face = u"Calibri", .size = 8};
        for (const Comment& c : slide_.comments) {
            // The label is the initials followed by the index when it is positive, such as "AB3";
            // an index of 0 gives the initials alone.
            const std::u16string label = c.initials + (c.index > 0 ? platform::toUtf16(std::to_string(c.index)) : std::u16string());
            // Each marker is an 18 by 12 pt box at the comment's position, with its text baseline
            // 9 pt down.
            const RectPt box{c.x, c.y, c.x + 18, c.y + 12};
            canvas_.fillRect(box, 0xCCF2FF);
            canvas_.strokeRect(box, {.width = 0.5, .color = 0x808080});
            canvas_.text(c.x + 2, c.y + 9, label, font, 0x000000);
        }
    }

    print::PageCanvas& canvas_;
    const Presentation& deck_;
    const Slide& slide_;
    int number_;
    const PictureSource& pictures_;
};

} // namespace

int slideNumberOf(const Presentation& deck, size_t slideIndex)
{
    // For example, index 0 with firstSlideNumber 1 shows 1, and index 2 with firstSlideNumber 0
    // shows 2.
    return int(slideIndex) + deck.firstSlideNumber;
}

void paintSlide(print::PageCanvas& canvas, const Presentation& deck, size_t slideIndex, const SlidePrintOptions& options,
                const PictureSource& pictures)
{
    Painter(canvas, deck, slideIndex, pictures).paint(options);
}

} // namespace corvane::office::powerpoint
