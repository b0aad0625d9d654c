/*
 * Implements the edits and lookups declared in Story.h. The lookups use binary search, so they
 * rely on paragraphs being sorted by mark position and objects by position. insert and erase
 * change text and formats together, keep the paragraph list in step, then call shiftForInsert or
 * shiftForErase. Those walk every anchor through the two helpers below, so an anchor kind missing
 * from them will not follow edits. erase also drops anchors lying wholly inside the removed span
 * and turns any table it reaches into plain paragraphs.
 */
#include "outside/office/word/model/Story.h"

#include <algorithm>

namespace corvane::office::word {
namespace {

// Visits every range anchor. Bookmarks, comment scopes and tables of contents are never removed by
// erase; they only collapse here.
template <class F> void forEachRange(Story& s, F&& f) {
    for (Table& t : s.tables) {
        f(t.range);
        for (TableRow& r : t.rows) {
            f(r.range);
            for (TableCell& c : r.cells)
                f(c.range);
        }
    }
    for (auto& h : s.hyperlinks)
        f(h.range);
    for (auto& b : s.bookmarks)
        f(b.range);
    for (auto& c : s.comments)
        f(c.scope);
    for (auto& r : s.revisions)
        f(r.range);
    for (auto& ff : s.formFields)
        f(ff.range);
    for (auto& t : s.tablesOfContents)
        f(t.range);
    for (auto& p : s.pageFields)
        f(p.range);
}

// Visits the point anchors, each of which marks a single position.
template <class F> void forEachPosition(Story& s, F&& f) {
    for (auto& n : s.notes)
        f(n.position);
    for (auto& o : s.objects)
        f(o.position);
    for (auto& a : s.shapes)
        f(a.position);
}

} // namespace

void Story::endParagraph(uint32_t paraFormat, uint32_t charFormat, MarkKind kind) {
    // The mark takes the last position, so the paragraph's end is size() - 1. CellEnd and RowEnd
    // both write kCellMark.
    append(kind == MarkKind::Paragraph ? kParagraphMark : kCellMark, charFormat);
    paragraphs.push_back({size() - 1, paraFormat, kind});
}

size_t Story::paragraphAt(uint32_t pos) const {
    // Finds the first paragraph whose mark is at or after pos. With marks at 4 and 9, positions 5
    // through 9 give index 1, and 12 is past every mark, so it also gives 1.
    auto it = std::lower_bound(paragraphs.begin(), paragraphs.end(), pos,
                               [](const Paragraph& p, uint32_t v) { return p.end < v; });
    // An empty paragraph list also returns 0, so callers must check for it before indexing.
    if (it == paragraphs.end()) return paragraphs.empty() ? 0 : paragraphs.size() - 1;
    return static_cast<size_t>(it - paragraphs.begin());
}

int Story::tableAt(uint32_t pos) const {
    // Ranges are half-open, and the first table containing pos wins.
    for (size_t i = 0; i < tables.size(); ++i)
        if (pos >= tables[i].range.start && pos < tables[i].range.end) return static_cast<int>(i);
    return -1;
}

const InlineObject* Story::objectAt(uint32_t pos) const {
    auto it = std::lower_bound(objects.begin(), objects.end(), pos,
                               [](const InlineObject& o, uint32_t v) { return o.position < v; });
    // Only an object exactly at pos counts; a nearer one after it does not.
    return it != objects.end() && it->position == pos ? &*it : nullptr;
}

void Story::shiftForInsert(uint32_t pos, uint32_t count) {
    forEachRange(*this, [&](TextRange& r) {
        // A start at pos moves while an end at pos stays, so text typed right after a range stays
        // outside it. For example, [3,5) stays put for an insert at 5 and becomes [5,7) for an
        // insert of 2 at 3.
        if (r.start >= pos)
            r.start += count;
        if (r.end > pos) r.end += count;
        // An empty range at pos, such as [5,5), would come out as start 7 and end 5; this keeps it
        // at [7,7).
        if (r.end < r.start) r.end = r.start;
    });
    forEachPosition(*this, [&](uint32_t& p) {
        // An anchor at the insertion point moves after the inserted text.
        if (p >= pos) p += count;
    });
}

void Story::shiftForErase(uint32_t start, uint32_t end) {
    const uint32_t n = end - start;
    // For an erase of [4,7), position 8 becomes 5, 5 becomes 4, and 4 stays 4.
    auto move = [&](uint32_t& p) {
        if (p >= end)
            p -= n;
        else if (p > start)
            p = start;
    };
    forEachRange(*this, [&](TextRange& r) {
        move(r.start);
        move(r.end);
    });
    forEachPosition(*this, move);
}

void Story::insert(uint32_t pos, std::u16string_view s, uint32_t format) {
    // Positions past the end append.
    pos = std::min(pos, size());
    const uint32_t n = static_cast<uint32_t>(s.size());
    if (n == 0) return;
    // The paragraph is looked up before the text changes, so the new paragraphs take the format of
    // the one being split.
    size_t para = paragraphAt(pos);
    const uint32_t paraFormat = paragraphs.empty() ? 0 : paragraphs[para].format;
    text.insert(pos, s);
    formats.insert(formats.begin() + pos, n, format);
    // A mark at pos itself is pushed behind the inserted text, so the text joins that paragraph.
    for (Paragraph& p : paragraphs)
        if (p.end >= pos) p.end += n;
    // New marks split the paragraph they fall in; the split-off part keeps its format.
    std::vector<Paragraph> added;
    // Only kParagraphMark creates paragraphs; an inserted cell mark is plain text to the paragraph
    // list.
    for (uint32_t i = 0; i < n; ++i)
        if (s[i] == kParagraphMark) added.push_back({pos + i, paraFormat, MarkKind::Paragraph});
    if (!added.empty()) {
        paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(para), added.begin(),
                          added.end());
        // The new ends are pos + i while older marks have already moved past them, so sorting
        // restores order without duplicate ends.
        std::sort(paragraphs.begin(), paragraphs.end(),
                  [](const Paragraph& a, const Paragraph& b) { return a.end < b.end; });
    }
    shiftForInsert(pos, n);
    // Objects and notes have their own marks; text typed into a story adds none of them.
}

void Story::erase(uint32_t start, uint32_t end) {
    end = std::min(end, size());
    if (start >= end) return;
    // Tables the span reaches into stop being tables; their marks become paragraph marks.
    for (size_t i = tables.size(); i-- > 0;) {
        const Table& t = tables[i];
        if (t.range.end <= start || t.range.start >= end) continue;
        // Row and cell marks turn into paragraph marks, and the bound on size() guards rows that
        // run past the text.
        for (const TableRow& row : t.rows)
            for (uint32_t p = row.range.start; p < row.range.end && p < size(); ++p)
                if (text[p] == kCellMark) text[p] = kParagraphMark;
        for (Paragraph& p : paragraphs)
            if (p.end >= t.range.start && p.end < t.range.end) p.kind = MarkKind::Paragraph;
        tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A story always ends with a paragraph mark: never remove the last one.
    if (!paragraphs.empty() && end > paragraphs.back().end) end = paragraphs.back().end;
    if (start >= end) return;
    const uint32_t n = end - start;
    // Paragraphs whose marks are removed vanish, and their remaining text belongs to the next
    // paragraph.
    std::erase_if(paragraphs, [&](const Paragraph& p) { return p.end >= start && p.end < end; });
    for (Paragraph& p : paragraphs)
        if (p.end >= end) p.end -= n;
    text.erase(start, n);
    formats.erase(formats.begin() + start, formats.begin() + end);
    // Anchors wholly inside the span are dropped. Anchors that only overlap it are kept and
    // clipped by shiftForErase. Shapes are never dropped here.
    std::erase_if(objects, [&](const InlineObject& o) {
        return o.position >= start && o.position < end;
    });
    std::erase_if(notes, [&](const NoteReference& r) {
        return r.position >= start && r.position < end;
    });
    std::erase_if(formFields, [&](const FormField& f) {
        // An empty form field at the span's edge survives.
        return f.range.start >= start && f.range.end <= end && f.range.end > f.range.start;
    });
    std::erase_if(hyperlinks, [&](const Hyperlink& h) {
        return h.range.start >= start && h.range.end <= end;
    });
    std::erase_if(pageFields, [&](const PageField& f) {
        return f.range.start >= start && f.range.end <= end;
    });
    std::erase_if(revisions, [&](const Revision& r) {
        return r.range.start >= start && r.range.end <= end;
    });
    // This runs after the removals, so only the surviving anchors move.
    shiftForErase(start, end);
}

} // namespace corvane::office::word
