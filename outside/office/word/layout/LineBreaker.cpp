/*
 * Breaks one line of a story's paragraph, starting at a given position. It measures each position
 * into a cell (left x and advance). A right, centre or decimal tab is held as pending until the
 * text after it is measured. The line ends at a paragraph, cell or break mark, or when a character
 * would pass the right edge, at the last break opportunity. Heights are then recomputed over what
 * stayed, the line is shifted for centre or right alignment or stretched for justify, and cells
 * become drawing pieces (text runs, leaders, labels, objects, page fields). Note numbers and page
 * numbers come from the DisplayContext.
 */
#include "outside/office/word/layout/LineBreaker.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "outside/office/word/model/Numbering.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {
namespace {

// Only these four count as spaces: they allow a break after them, hang past the right edge, and
// are what justification stretches.
bool isSpace(char16_t c) {
    return c == u' ' || c == 0x2002 || c == 0x2003 || c == 0x3000;
}

// Marks end the line and are kept on it, but take no width and are never drawn.
bool isMark(char16_t c) {
    return c == kParagraphMark || c == kCellMark || c == kLineBreak || c == kPageBreak ||
           c == kColumnBreak;
}

// The same mapping is used for measuring and for the drawn text, so widths match; caps upper-case
// only code units below the surrogate range.
char16_t displayChar(char16_t c, const CharFormat& f) {
    if (c == kNonBreakingHyphen) return u'-';
    if ((f.caps || f.smallCaps) && c < 0xD800) return static_cast<char16_t>(std::towupper(c));
    return c;
}

// 0 means the tab draws no leader.
char16_t leaderChar(TabLeader l) {
    switch (l) {
    case TabLeader::Dot: return u'.';
    case TabLeader::Hyphen: return u'-';
    case TabLeader::Underscore:
    case TabLeader::Heavy: return u'_';
    case TabLeader::MiddleDot: return 0x00B7;
    default: return 0;
    }
}

// The binary search needs pageFields sorted by start and non-overlapping. For fields [5,8) and
// [12,14): pos 7 steps back from [12,14) to [5,8) and is inside it; pos 9 gets null.
const PageField* fieldAt(const Story& s, uint32_t pos) {
    if (s.pageFields.empty()) return nullptr;
    auto it = std::upper_bound(s.pageFields.begin(), s.pageFields.end(), pos,
                               [](uint32_t p, const PageField& f) { return p < f.range.start; });
    if (it == s.pageFields.begin()) return nullptr;
    --it;
    return pos < it->range.end ? &*it : nullptr;
}

} // namespace

// The section format is the default (decimal when empty); a recognised field switch overrides it,
// matched case-sensitively, and an unknown switch keeps the section format.
std::u16string formatPageNumber(int n, std::u16string_view fieldFormat,
                                std::string_view sectionFormat) {
    std::string fmt(sectionFormat.empty() ? "decimal" : sectionFormat);
    if (fieldFormat == u"roman") fmt = "lowerRoman";
    if (fieldFormat == u"ROMAN" || fieldFormat == u"Roman") fmt = "upperRoman";
    if (fieldFormat == u"alphabetic") fmt = "lowerLetter";
    if (fieldFormat == u"ALPHABETIC") fmt = "upperLetter";
    if (fieldFormat == u"Arabic") fmt = "decimal";
    return ListCounter::formatNumber(n, fmt);
}

// Reads from rq.start through para.end inclusive, so the paragraph mark is always reachable and
// ends the loop.
BrokenLine LineBreaker::breakLine(const LineRequest& rq) const {
    const Story& s = doc_.stories[rq.story];
    const Paragraph& para = s.paragraphs[rq.paragraph];
    const ParaFormat& pf = doc_.paraFormats[para.format];
    const uint32_t paraEnd = para.end;
    BrokenLine out;

    // One per story position from rq.start, hidden ones included, so a position's cell is
    // cells[pos - rq.start].
    struct Cell {
        float x = 0;
        float adv = 0;
        bool space = false;
        bool hidden = false;
        bool tab = false;
    };
    std::vector<Cell> cells;
    cells.reserve(std::min<uint32_t>(paraEnd - rq.start + 1, 512));
    std::vector<Piece> labels;

    double x = rq.firstX;
    double maxAscent = 0, maxDescent = 0, maxGap = 0;
    // A baseline shift raises the ascent and lowers the descent by the same amount; extraAscent
    // lets an inline object taller than the font's ascent grow the line.
    auto grow = [&](const MeasuredFont& f, double extraAscent = 0) {
        maxAscent = std::max(maxAscent, f.ascent + f.baselineShift + extraAscent);
        maxDescent = std::max(maxDescent, f.descent - f.baselineShift);
        maxGap = std::max(maxGap, f.lineGap);
    };

    // The next tab stop after `from`: the paragraph's own, the hanging indent, then the grid.
    auto nextStop = [&](double from) -> TabStop {
        for (const TabStop& t : pf.tabs)
            if (t.position > from + 0.01 && t.align != TabAlign::Bar) {
                // With a hanging indent, the left indent acts as a stop ahead of any custom stop
                // beyond it.
                if (pf.firstLine < 0 && rq.left > from + 0.01 && rq.left < t.position)
                    return TabStop{rq.left, TabAlign::Left, TabLeader::None};
                return t;
            }
        if (pf.firstLine < 0 && rq.left > from + 0.01) return TabStop{rq.left, TabAlign::Left, {}};
        const double grid = doc_.settings.defaultTabStop;
        // Grid stops step by the default tab width: with 36, from 40 gives 72 and from 72 gives
        // 108. The 0.01 keeps an x already on a stop from choosing that same stop.
        return TabStop{(std::floor((from + 0.01) / grid) + 1) * grid, TabAlign::Left, {}};
    };

    // The label sits at firstX in its own format and counts toward the line height. A Tab suffix
    // moves x to the next stop but never back; a Space suffix adds one space width.
    if (!rq.label.empty()) {
        const MeasuredFont& lf = fonts_.get(rq.labelFormat);
        Piece p;
        p.kind = Piece::Kind::Label;
        p.format = rq.labelFormat;
        p.x = static_cast<float>(x);
        p.text = rq.label;
        std::vector<double> adv;
        lf.font.exactAdvances(p.text, adv);
        double w = 0;
        for (double a : adv) {
            p.advances.push_back(static_cast<float>(a));
            w += a;
        }
        p.width = static_cast<float>(w);
        x += w;
        if (rq.labelSuffix == ListLevel::Suffix::Tab)
            x = std::max(x, nextStop(x).position);
        else if (rq.labelSuffix == ListLevel::Suffix::Space)
            x += lf.font.exactAdvance(u' ');
        labels.push_back(std::move(p));
        grow(lf);
    }

    // A tab whose width depends on the text after it: `cell` is the tab's own cell and `from` is
    // the x where the tab began.
    struct PendingTab {
        size_t cell;
        TabStop stop;
        double from;
    };
    std::optional<PendingTab> pending;
    // The segment runs from the tab to endCell, ignoring hidden cells, spaces and marks at its
    // end. From 100 to a right stop at 200 with a 30-point segment gives the tab 70, and every
    // later cell moves right by 70. Decimal aligns the first '.' or ',' (or the segment end when
    // there is none). A negative shift becomes 0, so text never moves left.
    auto resolvePending = [&](size_t endCell) {
        if (!pending) return;
        const size_t first = pending->cell + 1;
        double segEnd = pending->from;
        double beforeDot = -1;
        for (size_t k = first; k < endCell; ++k) {
            if (cells[k].hidden) continue;
            const char16_t c = s.text[rq.start + k];
            if (beforeDot < 0 && (c == u'.' || c == u',')) beforeDot = cells[k].x - pending->from;
            if (!cells[k].space && !isMark(c)) segEnd = cells[k].x + cells[k].adv;
        }
        const double seg = segEnd - pending->from;
        double shift = 0;
        switch (pending->stop.align) {
        case TabAlign::Right: shift = pending->stop.position - pending->from - seg; break;
        case TabAlign::Center: shift = pending->stop.position - pending->from - seg / 2; break;
        case TabAlign::Decimal:
            shift = pending->stop.position - pending->from - (beforeDot >= 0 ? beforeDot : seg);
            break;
        default: break;
        }
        shift = std::max(0.0, shift);
        cells[pending->cell].adv = static_cast<float>(shift);
        for (size_t k = first; k < cells.size(); ++k)
            cells[k].x += static_cast<float>(shift);
        x += shift;
        pending.reset();
    };

    // `end` is one past the last position kept; `lastBreak` is the latest position a break may
    // come before.
    uint32_t end = rq.start;
    uint32_t lastBreak = rq.start; // a break is allowed before this position
    bool placedVisible = false;
    const Piece* noField = nullptr;
    (void)noField;
    for (uint32_t i = rq.start; i <= paraEnd; ++i) {
        const char16_t c = s.text[i];
        const uint32_t fi = s.formats[i];
        const CharFormat& cf = doc_.charFormats[fi];
        Cell cell;
        cell.x = static_cast<float>(x);
        // Hidden characters keep a zero-width cell for indexing, but never affect height or
        // breaking.
        if (cf.hidden && !isMark(c)) {
            cell.hidden = true;
            cells.push_back(cell);
            continue;
        }
        const MeasuredFont& mf = fonts_.get(fi);
        double adv = 0;
        bool breakAfter = false;
        // Resolving the previous pending tab first means at most one tab is pending. A left stop,
        // or a stop not past x, gets its width now; otherwise the width stays 0 until
        // resolvePending.
        if (c == kTab) {
            resolvePending(cells.size());
            TabStop stop = nextStop(x);
            cell.tab = true;
            if (stop.align == TabAlign::Left || stop.position <= x) {
                adv = std::max(0.0, stop.position - x);
            } else {
                pending = PendingTab{cells.size(), stop, x};
            }
            breakAfter = true;
            grow(mf);
        } else if (isMark(c)) {
            cells.push_back(cell);
            if (!placedVisible) grow(mf);
            end = i + 1;
            out.endsParagraph = i == paraEnd;
            out.hardBreak = !out.endsParagraph;
            out.pageBreak = c == kPageBreak;
            out.columnBreak = c == kColumnBreak;
            break;
        } else if (c == kObjectMark) {
            if (const InlineObject* o = s.objectAt(i)) {
                if (o->kind == ObjectKind::CheckBox) {
                    adv = mf.size * 0.9;
                    grow(mf);
                } else {
                    adv = o->width;
                    grow(mf, std::max(0.0, o->height - mf.ascent));
                }
            }
        } else if (c == kNoteMark) {
            std::u16string number = display_.noteNumber ? display_.noteNumber(rq.story, i) : u"";
            for (char16_t d : number)
                adv += mf.font.exactAdvance(d);
            grow(mf);
        } else if (const PageField* f = fieldAt(s, i)) {
            if (i == f->range.start) {
                int n = f->kind == PageField::Kind::Page       ? display_.pageNumber
                        : f->kind == PageField::Kind::NumPages ? display_.pageCount
                                                               : display_.sectionPages;
                for (char16_t d : formatPageNumber(n, f->format, f->kind == PageField::Kind::Page
                                                                     ? display_.pageNumberFormat
                                                                     : "decimal"))
                    adv += mf.font.exactAdvance(d);
            }
            grow(mf);
        } else if (c == kSoftHyphen) {
            breakAfter = true;
        } else {
            adv = mf.font.exactAdvance(displayChar(c, cf));
            cell.space = isSpace(c);
            // A hyphen allows a break only after a letter and not at the line's first position.
            breakAfter = cell.space || (c == u'-' && i + 1 <= paraEnd && i > rq.start &&
                                        std::iswalpha(s.text[i - 1]));
            grow(mf);
        }
        // Too wide: break at the last opportunity, or inside the word when there is none.
        if (!cell.space && x + adv > rq.right + 0.01 && placedVisible && !pending) {
            end = lastBreak > rq.start ? lastBreak : i;
            break;
        }
        cell.adv = static_cast<float>(adv);
        cells.push_back(cell);
        x += adv;
        if (!cell.space && adv > 0) placedVisible = true;
        if (breakAfter) lastBreak = i + 1;
        end = i + 1;
    }
    // Taking at least one position guarantees the caller advances.
    if (end <= rq.start) end = rq.start + 1; // always take a character
    // Cells measured past the chosen break are dropped before the last pending tab is resolved
    // over what stays.
    cells.resize(std::min<size_t>(cells.size(), end - rq.start));
    resolvePending(cells.size());

    // Heights again over what stayed on the line.
    if (end < paraEnd + 1 && !cells.empty()) {
        maxAscent = maxDescent = maxGap = 0;
        for (const Piece& l : labels)
            grow(fonts_.get(l.format));
        bool any = false;
        for (uint32_t i = rq.start; i < end; ++i) {
            const size_t k = i - rq.start;
            if (cells[k].hidden) continue;
            const MeasuredFont& mf = fonts_.get(s.formats[i]);
            const InlineObject* o = s.text[i] == kObjectMark ? s.objectAt(i) : nullptr;
            grow(mf, o && o->kind != ObjectKind::CheckBox ? std::max(0.0, o->height - mf.ascent) : 0);
            any = true;
        }
        if (!any) grow(fonts_.get(s.formats[std::min(end, paraEnd)]));
    }

    // Alignment and justification over the content (trailing spaces hang past the edge).
    double contentRight = cells.empty() ? rq.firstX : cells.front().x;
    size_t lastTab = 0;
    bool hasTab = false;
    for (size_t k = 0; k < cells.size(); ++k) {
        const char16_t c = s.text[rq.start + k];
        if (cells[k].tab) {
            lastTab = k;
            hasTab = true;
        }
        if (!cells[k].hidden && !cells[k].space && !isMark(c))
            contentRight = std::max<double>(contentRight, cells[k].x + cells[k].adv);
    }
    const double free = rq.right - contentRight;
    double shift = 0;
    // Centre and right shift the cells, the labels and x together.
    if (free > 0 && pf.align == Alignment::Center) shift = free / 2;
    if (free > 0 && pf.align == Alignment::Right) shift = free;
    if (shift > 0) {
        for (Cell& cell : cells)
            cell.x += static_cast<float>(shift);
        for (Piece& l : labels)
            l.x += static_cast<float>(shift);
        x += shift;
    }
    // The last line of a paragraph, or one ended by a break mark, is not justified.
    const bool lastOfParagraph = out.endsParagraph || out.hardBreak || end > paraEnd;
    if (free > 0 && pf.align == Alignment::Justify && !lastOfParagraph) {
        std::vector<size_t> spaces;
        // Only spaces after the last tab and before contentRight stretch. Free 12 over 3 spaces
        // widens each by 4 and moves later cells by 4, 8 and 12.
        for (size_t k = hasTab ? lastTab + 1 : 0; k < cells.size(); ++k)
            if (cells[k].space && cells[k].x + cells[k].adv <= contentRight + 0.01)
                spaces.push_back(k);
        if (!spaces.empty()) {
            const float per = static_cast<float>(free / static_cast<double>(spaces.size()));
            float running = 0;
            size_t next = 0;
            for (size_t k = 0; k < cells.size(); ++k) {
                cells[k].x += running;
                if (next < spaces.size() && spaces[next] == k) {
                    cells[k].adv += per;
                    running += per;
                    ++next;
                }
            }
            x += running;
        }
    }

    out.end = end;
    out.ascent = maxAscent;
    out.descent = maxDescent;
    out.lineGap = maxGap;
    // One x per kept position plus the line's right end, matching LineBox::x.
    out.x.reserve(cells.size() + 1);
    for (const Cell& cell : cells)
        out.x.push_back(cell.x);
    out.x.push_back(cells.empty() ? static_cast<float>(x) : cells.back().x + cells.back().adv);

    // What to draw.
    out.pieces = std::move(labels);
    Piece* text = nullptr;
    for (uint32_t i = rq.start; i < end; ++i) {
        const size_t k = i - rq.start;
        const char16_t c = s.text[i];
        const uint32_t fi = s.formats[i];
        const CharFormat& cf = doc_.charFormats[fi];
        // Plain characters merge into Text runs; anything else becomes its own piece or is
        // skipped, and ends the current run.
        const bool plain = !cells[k].hidden && !isMark(c) && c != kTab && c != kObjectMark &&
                           c != kNoteMark && c != kSoftHyphen && !fieldAt(s, i);
        if (!plain) {
            text = nullptr;
            if (cells[k].hidden || isMark(c) || c == kSoftHyphen) continue;
            Piece p;
            p.start = i;
            p.end = i + 1;
            p.format = fi;
            p.x = cells[k].x;
            p.width = cells[k].adv;
            if (c == kTab) {
                // The leader comes from a paragraph stop within 0.6 of the tab's end, else from
                // the stop found from the tab's start (grid stops have none). An advance of 50
                // with a dot width of 4 draws 12 dots, right-aligned to the tab's end; tabs under
                // 4 points wide draw nothing.
                const TabLeader leader = [&] {
                    TabStop stop = nextStop(cells[k].x);
                    for (const TabStop& t : pf.tabs)
                        if (std::abs(t.position - (cells[k].x + cells[k].adv)) < 0.6) return t.leader;
                    return stop.leader;
                }();
                const char16_t lc = leaderChar(leader);
                if (!lc || cells[k].adv < 4) continue;
                const MeasuredFont& mf = fonts_.get(fi);
                const double w = mf.font.exactAdvance(lc);
                if (w <= 0) continue;
                const int count = static_cast<int>((cells[k].adv - w * 0.5) / w);
                if (count <= 0) continue;
                p.kind = Piece::Kind::Leader;
                p.text.assign(static_cast<size_t>(count), lc);
                p.advances.assign(static_cast<size_t>(count), static_cast<float>(w));
                p.x = static_cast<float>(cells[k].x + cells[k].adv - count * w);
            } else if (c == kObjectMark) {
                p.kind = Piece::Kind::Object;
            } else if (c == kNoteMark) {
                p.kind = Piece::Kind::Label;
                p.text = display_.noteNumber ? display_.noteNumber(rq.story, i) : u"";
                const MeasuredFont& mf = fonts_.get(fi);
                for (char16_t d : p.text)
                    p.advances.push_back(static_cast<float>(mf.font.exactAdvance(d)));
                p.baselineShift = static_cast<float>(mf.baselineShift);
            } else if (const PageField* f = fieldAt(s, i)) {
                if (i != f->range.start) continue;
                p.kind = Piece::Kind::Field;
                p.end = std::min(f->range.end, end);
                int n = f->kind == PageField::Kind::Page       ? display_.pageNumber
                        : f->kind == PageField::Kind::NumPages ? display_.pageCount
                                                               : display_.sectionPages;
                p.text = formatPageNumber(n, f->format,
                                          f->kind == PageField::Kind::Page ? display_.pageNumberFormat
                                                                           : "decimal");
                const MeasuredFont& mf = fonts_.get(fi);
                for (char16_t d : p.text)
                    p.advances.push_back(static_cast<float>(mf.font.exactAdvance(d)));
            }
            out.pieces.push_back(std::move(p));
            continue;
        }
        // A new run starts when the format changes or the current run does not end at i.
        if (!text || text->format != fi || text->end != i) {
            Piece p;
            p.kind = Piece::Kind::Text;
            p.start = i;
            p.end = i;
            p.format = fi;
            p.x = cells[k].x;
            p.baselineShift = static_cast<float>(fonts_.get(fi).baselineShift);
            out.pieces.push_back(std::move(p));
            text = &out.pieces.back();
        }
        text->end = i + 1;
        text->text.push_back(displayChar(c, cf));
        text->advances.push_back(cells[k].adv);
        text->width += cells[k].adv;
    }
    return out;
}

} // namespace corvane::office::word
