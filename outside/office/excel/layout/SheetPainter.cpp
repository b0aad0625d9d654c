/*
 * Paints one printed page of a worksheet onto a page canvas. paintPage builds a Painter for the
 * page's row and column band, which clips to that band and draws fills, optional gridlines,
 * borders, cell text, pictures, form controls and text boxes in that order, so later layers sit
 * over earlier ones; the header and footer follow outside the clip. Painter works in sheet points
 * from SheetGeometry and maps every position through X and Y, which offset by the band's corner,
 * scale by the zoom, add the margins and apply the print scale. Merged areas starting on an
 * earlier page are drawn again from their first cell.
 */
#include "outside/office/excel/layout/SheetPainter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/text/Utf16.h"

namespace corvane::office::excel {

namespace {

using print::FontSpec;
using print::RectPt;
using print::Stroke;

constexpr double kPadding = 1.5; // points between a cell's edge and its text

FontSpec fontSpecOf(const Font& f)
{
    FontSpec s;
    s.face = f.name;
    s.size = f.size;
    s.bold = f.bold;
    s.italic = f.italic;
    s.underline = f.underline != 0;
    s.strikeOut = f.strike;
    s.pitchAndFamily = uint8_t(f.family == 1 ? 0x10 : f.family == 3 ? 0x30 : f.family == 2 ? 0x20 : 0);
    return s;
}

// Lines of text that fit `width` (points, sheet units), breaking at spaces and at line feeds.
std::vector<std::u16string> wrapLines(const std::u16string& text, const gdi::Font& font, double width)
{
    // Each line feed ends a paragraph and each paragraph yields at least one line, so empty text
    // gives one empty line and a trailing line feed adds an empty last line.
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
        std::u16string line;
        size_t at = 0;
        // Words join greedily; a line is flushed only when it already holds text, so a word wider
        // than the width stays whole on its own line, and doubled spaces give empty words that
        // keep their space.
        while (at < paragraph.size()) {
            size_t space = paragraph.find(u' ', at);
            if (space == std::u16string::npos) space = paragraph.size();
            std::u16string word = paragraph.substr(at, space - at);
            std::u16string candidate = line.empty() ? word : line + u" " + word;
            if (!line.empty() && font.exactWidth(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
        if (end == text.size()) break;
    }
    return lines;
}

class Painter {
public:
    // Turns the page's bands into a rectangle in sheet points; centring moves the origin by half
    // the room the zoomed band leaves, and never backwards when the band is larger than the room.
    Painter(print::PageCanvas& canvas, const Workbook& book, int sheetIndex, const SheetGeometry& g,
            const PrintLayout& layout, size_t pageIndex, const PictureSource& pictures)
        : canvas_(canvas), book_(book), sheet_(book.sheets[size_t(sheetIndex)]), g_(g), layout_(layout),
          pictures_(pictures)
    {
        const PrintLayout::Page& page = layout.pages[pageIndex];
        firstRow_ = layout.rowStarts[page.rowBand];
        lastRow_ = layout.rowEnd(page.rowBand);
        firstColumn_ = layout.columnStarts[page.columnBand];
        lastColumn_ = layout.columnEnd(page.columnBand);
        left_ = g.columnLeft(firstColumn_);
        top_ = g.rowTop(firstRow_);
        right_ = g.columnLeft(lastColumn_ + 1);
        bottom_ = g.rowTop(lastRow_ + 1);
        zoom_ = layout.zoom;
        const PageSetup& setup = sheet_.page;
        originX_ = setup.leftMargin;
        originY_ = setup.topMargin;
        // The room in sheet units: paper less the far margin, divided by the print scale because X
        // and Y multiply by it after adding the margin, less the near margin. Example: (612 −
        // 50.4) × 61/64 − 50.4 ≈ 484.88.
        const double availableWidth = (layout.paperWidth - setup.rightMargin) / kPrintScaleX - setup.leftMargin;
        const double availableHeight = (layout.paperHeight - setup.bottomMargin) / kPrintScaleY - setup.topMargin;
        if (setup.centerHorizontally)
            originX_ += std::max(0.0, (availableWidth - (right_ - left_) * zoom_) / 2);
        if (setup.centerVertically)
            originY_ += std::max(0.0, (availableHeight - (bottom_ - top_) * zoom_) / 2);
    }

    // Example: zoom 1, left margin 50.4 and band left 0 put sheet x 48 at (50.4 + 48) × 64/61 ≈
    // 103.24 on the page.
    double X(double x) const { return (originX_ + (x - left_) * zoom_) * kPrintScaleX; }
    double Y(double y) const { return (originY_ + (y - top_) * zoom_) * kPrintScaleY; }
    RectPt mapped(double l, double t, double r, double b) const { return {X(l), Y(t), X(r), Y(b)}; }
    RectPt bandRect() const { return mapped(left_, top_, right_, bottom_); }

    void paint()
    {
        canvas_.pushClip(bandRect());
        fills();
        if (sheet_.page.printGridlines)
            gridlines();
        borders();
        texts();
        pictures();
        controls();
        textBoxes();
        canvas_.popClip();
    }

private:
    // Visits only stored cells inside the band, row by row, using lower_bound to skip earlier rows
    // and columns.
    template <class F> void forEachCell(F&& visit) const
    {
        for (auto r = sheet_.rows.lower_bound(firstRow_); r != sheet_.rows.end() && r->first <= lastRow_; ++r)
            for (auto c = r->second.cells.lower_bound(firstColumn_); c != r->second.cells.end() && c->first <= lastColumn_; ++c)
                visit(CellRef{r->first, c->first}, c->second);
    }

    // Sheet points, not page coordinates; callers map the rectangle through X and Y.
    RectPt cellRect(CellRef c) const
    {
        return {g_.columnLeft(c.column), g_.rowTop(c.row), g_.columnLeft(c.column + 1), g_.rowTop(c.row + 1)};
    }

    void fills()
    {
        // A merged area is filled once, from its first cell across its full span; the band clip
        // trims any part on other pages.
        forEachCell([&](CellRef at, const Cell& cell) {
            const RangeRef* merge = sheet_.mergeAt(at);
            if (merge && !(merge->first == at))
                return; // the merged area takes its first cell's look
            const CellStyle& style = book_.styleOf(cell);
            if (!style.fill)
                return;
            RectPt r = cellRect(at);
            if (merge) {
                r.right = g_.columnLeft(merge->last.column + 1);
                r.bottom = g_.rowTop(merge->last.row + 1);
            }
            canvas_.fillRect(mapped(r.left, r.top, r.right, r.bottom), *style.fill);
        });
        // Merged areas whose first cell lies on an earlier page.
        for (const RangeRef& m : sheet_.merges) {
            // Merges whose first cell is in or after the band were handled by the pass above; the
            // next test keeps only those overlapping the band.
            if (m.first.row >= firstRow_ && m.first.column >= firstColumn_) continue;
            if (m.last.row < firstRow_ || m.last.column < firstColumn_ || m.first.row > lastRow_ || m.first.column > lastColumn_) continue;
            const Cell* first = sheet_.cell(m.first);
            if (!first) continue;
            if (auto fill = book_.styleOf(*first).fill)
                canvas_.fillRect(mapped(g_.columnLeft(m.first.column), g_.rowTop(m.first.row), g_.columnLeft(m.last.column + 1),
                                        g_.rowTop(m.last.row + 1)),
                                 *fill);
        }
    }

    void gridlines()
    {
        // Lines sit on every edge of the band, far edges included, so n columns give n + 1
        // vertical lines.
        const Stroke thin{.width = 0.25, .color = 0xC0C0C0};
        for (int c = firstColumn_; c <= lastColumn_ + 1; ++c)
            canvas_.line(X(g_.columnLeft(c)), Y(top_), X(g_.columnLeft(c)), Y(bottom_), thin);
        for (int r = firstRow_; r <= lastRow_ + 1; ++r)
            canvas_.line(X(left_), Y(g_.rowTop(r)), X(right_), Y(g_.rowTop(r)), thin);
    }

    // Style numbers not listed, including 1, draw 0.75 points solid.
    static Stroke strokeOf(const Border& b)
    {
        Stroke s;
        s.color = b.color;
        switch (b.style) {
        case 2: s.width = 1.5; break;
        case 3: s.width = 2.25; break;
        case 4: s.width = 0.75; s.dash = Stroke::Dash::Dash; break;
        case 5: s.width = 0.75; s.dash = Stroke::Dash::Dot; break;
        case 6: s.width = 1.5; break;
        case 7: s.width = 0.25; break;
        default: s.width = 0.75; break;
        }
        return s;
    }

    void borders()
    {
        // Each cell strokes its own four sides, so an edge set on two neighbours is drawn twice.
        forEachCell([&](CellRef at, const Cell& cell) {
            const CellStyle& s = book_.styleOf(cell);
            const RectPt r = cellRect(at);
            if (s.left.style) canvas_.line(X(r.left), Y(r.top), X(r.left), Y(r.bottom), strokeOf(s.left));
            if (s.right.style) canvas_.line(X(r.right), Y(r.top), X(r.right), Y(r.bottom), strokeOf(s.right));
            if (s.top.style) canvas_.line(X(r.left), Y(r.top), X(r.right), Y(r.top), strokeOf(s.top));
            if (s.bottom.style) canvas_.line(X(r.left), Y(r.bottom), X(r.right), Y(r.bottom), strokeOf(s.bottom));
        });
    }

    // A blank cell inside any merge does not count as empty, so spilling text stops at merged
    // areas.
    bool emptyAt(CellRef c) const
    {
        const Cell* cell = sheet_.cell(c);
        return (!cell || cell->type == Cell::Type::Empty) && !sheet_.mergeAt(c);
    }

    // Draws a run of text in sheet units: measured there, placed on the page.
    void drawText(double x, double baseline, const std::u16string& text, const Font& font)
    {
        // Advances are measured at the sheet size and scaled by the zoom and horizontal print
        // scale while the font size takes the vertical one, so glyph spacing follows sheet widths:
        // 11 points at zoom 1 is drawn at 11 × 187/192 ≈ 10.71.
        if (text.empty()) return;
        FontSpec fontSpec = fontSpecOf(font);
        std::vector<double> advances;
        print::measuringFont(fontSpec).exactAdvances(text, advances);
        for (double& a : advances) a *= zoom_ * kPrintScaleX;
        fontSpec.size = font.size * zoom_ * kPrintScaleY;
        canvas_.text(X(x), Y(baseline), text, fontSpec, font.color, advances);
    }

    void texts()
    {
        forEachCell([&](CellRef at, const Cell& cell) {
            if (cell.type == Cell::Type::Empty) return;
            const RangeRef* merge = sheet_.mergeAt(at);
            if (merge && !(merge->first == at)) return;
            cellText(at, cell, merge);
        });
        // A merge that began on an earlier page draws its first cell's text again, positioned
        // across the whole merge and cut by the band clip.
        for (const RangeRef& m : sheet_.merges) {
            if (m.first.row >= firstRow_ && m.first.column >= firstColumn_) continue;
            if (m.last.row < firstRow_ || m.last.column < firstColumn_ || m.first.row > lastRow_ || m.first.column > lastColumn_) continue;
            if (const Cell* first = sheet_.cell(m.first); first && first->type != Cell::Type::Empty)
                cellText(m.first, *first, &m);
        }
    }

    void cellText(CellRef at, const Cell& cell, const RangeRef* merge)
    {
        const std::u16string text = displayText(book_, cell);
        if (text.empty()) return;
        const CellStyle& style = book_.styleOf(cell);
        const Font& font = book_.fontOf(style);
        const gdi::Font measure = print::measuringFont(fontSpecOf(font));
        const gdi::ExactMetrics m = measure.exactMetrics();
        RectPt box = cellRect(at);
        if (merge) {
            box.right = g_.columnLeft(merge->last.column + 1);
            box.bottom = g_.rowTop(merge->last.row + 1);
        }
        HAlign align = style.horizontal;
        // Under General alignment numbers go right, text left and any other type is centred.
        if (align == HAlign::General)
            align = cell.type == Cell::Type::Number ? HAlign::Right
                    : cell.type == Cell::Type::Text ? HAlign::Left
                                                    : HAlign::Center;
        // The remaining alignments collapse onto the three drawn ones: centred, or left.
        if (align == HAlign::CenterContinuous || align == HAlign::Distributed) align = HAlign::Center;
        if (align == HAlign::Justify || align == HAlign::Fill) align = HAlign::Left;
        // Each indent level is three digit widths: level 2 with a 7-pixel digit is 42 pixels, 31.5
        // points.
        const double indent = style.indent * 3 * g_.maxDigitWidth() * 0.75;
        // Justified and distributed text wraps whether or not the cell says so.
        const bool wraps = style.wrap || style.horizontal == HAlign::Justify || style.horizontal == HAlign::Distributed ||
                           style.vertical == VAlign::Justify || style.vertical == VAlign::Distributed;

        std::vector<std::u16string> lines;
        // The wrap width is at least one point, so a narrow cell still gets one word per line;
        // unwrapped text shows only up to its first line feed.
        if (wraps)
            lines = wrapLines(text, measure, std::max(1.0, box.width() - 2 * kPadding - indent));
        else
            lines = {text.substr(0, text.find(u'\n'))};
        const double lineHeight = m.height;
        const double block = lineHeight * double(lines.size());
        double firstBaseline;
        switch (style.vertical) {
        case VAlign::Top: firstBaseline = box.top + kPadding / 2 + m.ascent; break;
        case VAlign::Center:
        case VAlign::Justify:
        case VAlign::Distributed: firstBaseline = (box.top + box.bottom - block) / 2 + m.ascent; break;
        default: firstBaseline = box.bottom - kPadding / 2 - block + m.ascent; break;
        }

        // Text that does not wrap spills into empty neighbours, as far as it reaches.
        RectPt clip = box;
        const double width = measure.exactWidth(lines[0]);
        // Only unwrapped, unmerged text spills; numbers and wrapped text stay clipped to their own
        // cell.
        if (!wraps && !merge && cell.type == Cell::Type::Text) {
            const double need = width + 2 * kPadding + indent;
            if (align == HAlign::Left || align == HAlign::Center) {
                int c = at.column;
                // Centred text needs half the overflow on each side. Example: 100 points needed in
                // a 48-point cell, left aligned, need 52 more; two empty 48-point neighbours cover
                // it, the first alone does not.
                const double extra = align == HAlign::Center ? (need - box.width()) / 2 : need - box.width();
                double right = box.right;
                // Whole neighbouring columns are added while they are empty, until the overflow is
                // covered or the sheet ends.
                while (right - box.right < extra && c < kMaxColumns && emptyAt({at.row, c + 1}))
                    right = g_.columnLeft(++c + 1);
                clip.right = right;
            }
            if (align == HAlign::Right || align == HAlign::Center) {
                int c = at.column;
                const double extra = align == HAlign::Center ? (need - box.width()) / 2 : need - box.width();
                double left = box.left;
                while (box.left - left < extra && c > 1 && emptyAt({at.row, c - 1}))
                    left = g_.columnLeft(--c);
                clip.left = left;
            }
        }
        canvas_.pushClip(mapped(clip.left, clip.top, clip.right, clip.bottom));
        double baseline = firstBaseline;
        for (const std::u16string& line : lines) {
            const double w = measure.exactWidth(line);
            double x;
            switch (align) {
            // Right and left lines keep the padding and indent; centred lines use neither.
            case HAlign::Right: x = box.right - kPadding - indent - w; break;
            case HAlign::Center: x = (box.left + box.right - w) / 2; break;
            default: x = box.left + kPadding + indent; break;
            }
            drawText(x, baseline, line, font);
            baseline += lineHeight;
        }
        canvas_.popClip();
    }

    void pictures()
    {
        for (const PictureObject& p : sheet_.pictures) {
            const double l = g_.left(p.from), t = g_.top(p.from), r = g_.left(p.to), b = g_.top(p.to);
            // Pictures span their from and to anchors; those outside the band or with no width or
            // height are skipped.
            if (r <= left_ || l >= right_ || b <= top_ || t >= bottom_ || r <= l || b <= t) continue;
            // An empty source, or one that yields nothing for the part, leaves the picture
            // undrawn.
            if (auto picture = pictures_ ? pictures_(p.part) : nullptr)
                canvas_.picture(mapped(l, t, r, b), *picture);
        }
    }

    std::vector<std::u16string> listItems(const std::u16string& range) const
    {
        std::vector<std::u16string> items;
        auto ref = parseSheetRange(range);
        if (!ref) return items;
        const Sheet* source = &sheet_;
        // A named sheet is looked up by name; with no match, or no name, the items come from this
        // sheet, and with duplicate names the last one wins.
        if (!ref->sheet.empty())
            for (const Sheet& s : book_.sheets)
                if (s.name == ref->sheet) source = &s;
        // Items are the first column of the range, top to bottom, at most 500, with missing cells
        // as empty strings.
        for (int r = ref->range.first.row; r <= ref->range.last.row && items.size() < 500; ++r) {
            const Cell* c = source->cell({r, ref->range.first.column});
            items.push_back(c ? displayText(book_, *c) : std::u16string());
        }
        return items;
    }

    void controls()
    {
        // Controls use a fixed label font and frame, whatever the sheet's fonts.
        const Font label{.name = u"Calibri", .size = 10};
        const Stroke frame{.width = 0.75, .color = 0x808080};
        for (const FormControl& c : sheet_.controls) {
            if (!c.visible || !c.printed) continue;
            const double l = g_.left(c.from), t = g_.top(c.from), r = g_.left(c.to), b = g_.top(c.to);
            if (r <= left_ || l >= right_ || b <= top_ || t >= bottom_) continue;
            const gdi::ExactMetrics m = print::measuringFont(fontSpecOf(label)).exactMetrics();
            // The baseline that centres ascent less descent on the control's middle: top 0, bottom
            // 20, ascent 10, descent 2 give 14.
            const double middle = (t + b) / 2 + (m.ascent - m.descent) / 2;
            switch (c.kind) {
            case FormControl::Kind::Button: {
                canvas_.fillRect(mapped(l, t, r, b), 0xE0E0E0);
                canvas_.strokeRect(mapped(l, t, r, b), frame);
                const double w = print::measuringFont(fontSpecOf(label)).exactWidth(c.caption);
                drawText((l + r - w) / 2, middle, c.caption, label);
                break;
            }
            case FormControl::Kind::CheckBox:
            case FormControl::Kind::OptionButton: {
                // The check or option box is a 12-point square one point from the left, centred
                // vertically; its drawn mark is inset 2 points.
                const double bl = l + 1, bt = t + (b - t - 12) / 2;
                if (c.kind == FormControl::Kind::CheckBox) {
                    canvas_.fillRect(mapped(bl + 2, bt + 2, bl + 10, bt + 10), 0xFFFFFF);
                    canvas_.strokeRect(mapped(bl + 2, bt + 2, bl + 10, bt + 10), {.width = 0.75, .color = 0});
                    // Value 1 draws a tick and value 2 a grey square; other values leave the box
                    // blank.
                    if (c.value == 1) {
                        const print::PointPt tick[] = {{X(bl + 3.5), Y(bt + 6)}, {X(bl + 5.5), Y(bt + 8.5)}, {X(bl + 9), Y(bt + 3.5)}};
                        canvas_.polyline(tick, {.width = 1.2, .color = 0});
                    } else if (c.value == 2) {
                        canvas_.fillRect(mapped(bl + 4, bt + 4, bl + 8, bt + 8), 0x808080);
                    }
                } else {
                    canvas_.ellipse(mapped(bl + 2, bt + 2, bl + 10, bt + 10), 0xFFFFFF, Stroke{.width = 0.75, .color = 0});
                    if (c.value == 1)
                        canvas_.ellipse(mapped(bl + 4.5, bt + 4.5, bl + 7.5, bt + 7.5), 0x000000, std::nullopt);
                }
                drawText(bl + 15, middle, c.caption, label);
                break;
            }
            case FormControl::Kind::GroupBox: {
                const double captionWidth = print::measuringFont(fontSpecOf(label)).exactWidth(c.caption);
                // The frame starts half a line down so the caption sits across its top; the white
                // patch behind the caption leaves 2 points on each side.
                const double line = t + m.height / 2;
                canvas_.strokeRect(mapped(l, line, r, b), frame);
                if (!c.caption.empty()) {
                    canvas_.fillRect(mapped(l + 6, t, l + 10 + captionWidth, t + m.height), 0xFFFFFF);
                    drawText(l + 8, t + m.ascent, c.caption, label);
                }
                break;
            }
            case FormControl::Kind::EditBox:
            case FormControl::Kind::DropDown:
            case FormControl::Kind::ListBox: {
                canvas_.fillRect(mapped(l, t, r, b), 0xFFFFFF);
                canvas_.strokeRect(mapped(l, t, r, b), frame);
                const auto items = listItems(c.listFillRange);
                if (c.kind == FormControl::Kind::EditBox) {
                    drawText(l + 2, t + 2 + m.ascent, c.text.empty() ? c.caption : c.text, label);
                } else if (c.kind == FormControl::Kind::DropDown) {
                    // The arrow strip is 12 points wide, or the whole control when narrower.
                    const double arrow = std::min(12.0, r - l);
                    canvas_.fillRect(mapped(r - arrow, t, r, b), 0xE0E0E0);
                    const print::PointPt tri[] = {{X(r - arrow + 3), Y(middle - 5)}, {X(r - 3), Y(middle - 5)}, {X(r - arrow / 2), Y(middle - 1)}};
                    canvas_.polygon(tri, 0x000000, std::nullopt);
                    // The value is a 1-based item index; zero or anything past the list shows no
                    // text.
                    if (c.value >= 1 && size_t(c.value) <= items.size())
                        drawText(l + 2, middle, items[size_t(c.value - 1)], label);
                } else {
                    double y = t + 1;
                    // Only rows that fit entirely are drawn; the row matching the value is
                    // highlighted and written in white.
                    for (size_t i = 0; i < items.size() && y + m.height <= b; ++i, y += m.height) {
                        if (int(i) + 1 == c.value) canvas_.fillRect(mapped(l + 1, y, r - 1, y + m.height), 0xD77800);
                        Font item = label;
                        if (int(i) + 1 == c.value) item.color = 0xFFFFFF;
                        drawText(l + 2, y + m.ascent, items[i], item);
                    }
                }
                break;
            }
            case FormControl::Kind::Label:
                drawText(l + 1, t + m.ascent, c.caption, label);
                break;
            case FormControl::Kind::Other:
                break;
            }
        }
    }

    void textBoxes()
    {
        for (const TextBox& box : sheet_.textBoxes) {
            const double l = box.left, t = box.top, r = box.left + box.width, b = box.top + box.height;
            // Text boxes are placed in sheet points directly; one that only touches the band's
            // edge is still drawn.
            if (r < left_ || l > right_ || b < top_ || t > bottom_) continue;
            if (box.filled) canvas_.fillRect(mapped(l, t, r, b), 0xFFFFFF);
            if (box.lined) canvas_.strokeRect(mapped(l, t, r, b), {.width = 0.75, .color = 0});
            const Font font{.name = box.fontName, .size = box.fontSize, .color = box.color};
            const gdi::Font measure = print::measuringFont(fontSpecOf(font));
            const gdi::ExactMetrics m = measure.exactMetrics();
            double baseline = t + box.marginTop + m.ascent;
            // Auto-sized boxes get an effectively unbounded width, so only line feeds break their
            // text.
            const double width = box.autoSize ? 1e9 : std::max(1.0, box.width - box.marginLeft - box.marginRight);
            for (const std::u16string& line : wrapLines(box.text, measure, width)) {
                drawText(l + box.marginLeft, baseline, line, font);
                baseline += m.height;
            }
        }
    }

    print::PageCanvas& canvas_;
    const Workbook& book_;
    const Sheet& sheet_;
    const SheetGeometry& g_;
    const PrintLayout& layout_;
    const PictureSource& pictures_;
    int firstRow_, lastRow_, firstColumn_, lastColumn_;
    double left_, top_, right_, bottom_, zoom_, originX_, originY_;
};

// One header or footer part with its codes replaced; font changes in the codes apply to the
// whole part.
struct HeaderText {
    std::u16string text;
    Font font;
};

HeaderText expandCodes(const std::u16string& code, const Font& base, const PageContext& context, const std::u16string& sheet)
{
    HeaderText out{{}, base};
    // Date and time codes use the local clock at the moment of the call, as month/day/year and
    // 12-hour time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (size_t i = 0; i < code.size(); ++i) {
        // An ampersand at the very end is kept as text; unknown letter codes vanish along with
        // their ampersand.
        if (code[i] != u'&' || i + 1 >= code.size()) {
            out.text.push_back(code[i]);
            continue;
        }
        const char16_t k = code[++i];
        switch (k) {
        case u'&': out.text.push_back(u'&'); break;
        case u'P': out.text += platform::toUtf16(std::to_string(context.pageNumber)); break;
        case u'N': out.text += platform::toUtf16(std::to_string(context.pageCount)); break;
        case u'D': {
            char b[32];
            std::snprintf(b, sizeof b, "%d/%d/%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
            out.text += platform::toUtf16(b);
            break;
        }
        case u'T': {
            char b[32];
            const int h = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
            std::snprintf(b, sizeof b, "%d:%02d %s", h, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
            out.text += platform::toUtf16(b);
            break;
        }
        case u'F': out.text += context.fileName; break;
        case u'Z': out.text += context.path; break;
        case u'A': out.text += sheet; break;
        case u'B': out.font.bold = !out.font.bold; break;
        case u'I': out.font.italic = !out.font.italic; break;
        case u'U': out.font.underline = out.font.underline ? 0 : 1; break;
        case u'E': out.font.underline = out.font.underline ? 0 : 2; break;
        case u'S': out.font.strike = !out.font.strike; break;
        case u'G': break; // a picture: not drawn
        case u'K': // a colour: six hexadecimal digits, or a theme colour and its tint ("01+000")
            // The code is read only when six characters follow; non-hexadecimal ones, such as a
            // theme colour, are skipped without changing the colour.
            if (i + 6 < code.size()) {
                const std::u16string c = code.substr(i + 1, 6);
                bool hex = c.size() == 6;
                for (char16_t ch : c)
                    hex = hex && ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f'));
                if (hex) {
                    uint32_t rgb = 0;
                    for (char16_t ch : c)
                        rgb = rgb * 16 + uint32_t(ch <= u'9' ? ch - u'0' : (ch | 0x20) - u'a' + 10);
                    // The red byte moves to the low byte: "FF0000" becomes 0x0000FF.
                    out.font.color = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
                }
                i += 6;
            }
            break;
        case u'"': {
            // A font code without its closing quote takes the rest of the part.
            const size_t end = code.find(u'"', i + 1);
            const std::u16string fontCode = code.substr(i + 1, (end == std::u16string::npos ? code.size() : end) - i - 1);
            const size_t comma = fontCode.find(u',');
            const std::u16string name = fontCode.substr(0, comma);
            if (!name.empty() && name != u"-") out.font.name = name;
            if (comma != std::u16string::npos) {
                const std::u16string style = fontCode.substr(comma + 1);
                // A style list sets bold and italic outright, undoing earlier toggles.
                out.font.bold = style.find(u"Bold") != std::u16string::npos;
                out.font.italic = style.find(u"Italic") != std::u16string::npos;
            }
            i = end == std::u16string::npos ? code.size() : end;
            break;
        }
        default:
            if (k >= u'0' && k <= u'9') {
                int size = k - u'0';
                while (i + 1 < code.size() && code[i + 1] >= u'0' && code[i + 1] <= u'9')
                    size = size * 10 + (code[++i] - u'0');
                // Size digits are kept only between 1 and 409; other values leave the size alone.
                if (size > 0 && size < 410) out.font.size = size;
            }
            break;
        }
    }
    return out;
}

void headerFooter(print::PageCanvas& canvas, const Workbook& book, const Sheet& sheet, const PrintLayout& layout,
                  const PageContext& context)
{
    const PageSetup& page = sheet.page;
    // Header then footer, each as left, centre and right parts, placed in page points without the
    // print scale.
    for (int which = 0; which < 2; ++which) {
        const std::u16string(&parts)[3] = which == 0 ? page.header : page.footer;
        for (int p = 0; p < 3; ++p) {
            if (parts[p].empty()) continue;
            const HeaderText h = expandCodes(parts[p], book.defaultFont(), context, sheet.name);
            if (h.text.empty()) continue;
            const FontSpec fontSpec = fontSpecOf(h.font);
            const gdi::Font measure = print::measuringFont(fontSpec);
            const gdi::ExactMetrics m = measure.exactMetrics();
            // Several lines grow downwards from the header margin and upwards to the footer's.
            std::vector<std::u16string> lines;
            size_t at = 0;
            while (at <= h.text.size()) {
                // Lines split at line feeds, so a trailing line feed yields an empty last line.
                const size_t end = std::min(h.text.find(u'\n', at), h.text.size());
                lines.push_back(h.text.substr(at, end - at));
                at = end + 1;
            }
            // The footer's first baseline rises with its line count so the last line's descent
            // sits on the footer margin: paper 792, margin 21.6, descent 3, height 15 and two
            // lines give 752.4 and 767.4.
            double baseline = which == 0 ? page.headerMargin + m.ascent
                                         : layout.paperHeight - page.footerMargin - m.descent - m.height * double(lines.size() - 1);
            for (const std::u16string& line : lines) {
                const double w = measure.exactWidth(line);
                const double x = p == 0 ? page.leftMargin
                                 : p == 1 ? (layout.paperWidth - w) / 2
                                          : layout.paperWidth - page.rightMargin - w;
                canvas.text(x, baseline, line, fontSpec, h.font.color);
                baseline += m.height;
            }
        }
    }
}

} // namespace

void paintPage(print::PageCanvas& canvas, const Workbook& book, int sheetIndex, const SheetGeometry& geometry,
               const PrintLayout& layout, size_t pageIndex, const PageContext& context, const PictureSource& pictures)
{
    // pageIndex must index layout.pages and sheetIndex book.sheets; the header and footer come
    // after the Painter has popped its clip, so the band does not cut them.
    Painter(canvas, book, sheetIndex, geometry, layout, pageIndex, pictures).paint();
    headerFooter(canvas, book, book.sheets[size_t(sheetIndex)], layout, context);
}

} // namespace corvane::office::excel
