/*
 * Reads text and layout answers for spans, and moves the selection, over the stories of an
 * OpenDocument. Each entry point first passes its span or the selection through doc.clamp. It then
 * reads the story from doc.content.doc() and positions from doc.content.layout(). Selection moves
 * keep doc.selection ordered (start <= end) and record in doc.startActive which end is active; the
 * other end is the anchor that extending moves keep fixed. Character and word moves step over
 * hidden text, and a collapsed insertion point is held before the story's final paragraph mark.
 */
#include "outside/office/word/automation/TextOps.h"

#include <algorithm>
#include <cwctype>

#include "outside/office/word/automation/WordErrors.h"

namespace corvane::office::word {
namespace {

using com::Variant;

// True when the character at pos is formatted hidden. A position at or past the end is not hidden,
// and a paragraph mark never is, so moves can still stop on it.
bool hiddenAt(const WordDocument& d, const Story& s, uint32_t pos) {
    return pos < s.size() && d.charFormats[s.formats[pos]].hidden && s.text[pos] != kParagraphMark;
}

// The last position an insertion point may take: before the story's final paragraph mark.
uint32_t lastInsertion(const Story& s) {
    // An empty story gives 0 rather than wrapping below zero.
    return s.size() > 0 ? s.size() - 1 : 0;
}

// Letters and digits as iswalnum classifies them, the underscore and two apostrophe characters
// count as word characters; anything else ends a word.
bool wordChar(char16_t c) {
    return std::iswalnum(c) || c == u'_' || c == u'\'' || c == 0x2019;
}

} // namespace

// Returns the characters of the clamped span; an empty span gives an empty string.
std::u16string spanText(const OpenDocument& doc, TextSpan span) {
    span = doc.clamp(span);
    const Story& s = doc.content.doc().stories[span.story];
    return s.text.substr(span.start, span.end - span.start);
}

Variant spanInformation(OpenDocument& doc, TextSpan span, bool startActive, int32_t type) {
    span = doc.clamp(span);
    const WordDocument& d = doc.content.doc();
    const Story& s = d.stories[span.story];
    const DocumentLayout& layout = doc.content.layout();
    // Positions are clamped to the story's last index, so a span that ends past the final
    // character, or an empty story, still has a character to locate.
    const uint32_t last = s.size() > 0 ? s.size() - 1 : 0;
    // The active end: the end of a range (its last character), or the start when it is active.
    const uint32_t active = span.start == span.end ? span.start
                            : startActive          ? span.start
                                                   : span.end - 1;
    const Location activeAt = layout.locate(span.story, std::min(active, last));
    const Location startAt = layout.locate(span.story, std::min(span.start, last));
    switch (type) {
    case kInfoAdjustedPageNumber:
        // The page's own stored number. kInfoPageNumber below gives instead the 1-based index of
        // the page in the layout. Both give -1 when the position is on no page.
        return activeAt.page >= 0 ? layout.pages[static_cast<size_t>(activeAt.page)].number : -1;
    case kInfoSectionNumber:
        // In the main story (0) the section comes from the document's section map at the active
        // position. Other stories take the section of the page they are printed on, or 1 when not
        // on a page.
        if (span.story == 0) return static_cast<int32_t>(d.sectionAt(active) + 1);
        return activeAt.page >= 0 ? layout.pages[static_cast<size_t>(activeAt.page)].section + 1 : 1;
    case kInfoPageNumber:
        return activeAt.page >= 0 ? activeAt.page + 1 : -1;
    case kInfoPagesInDocument:
        return static_cast<int32_t>(layout.pages.size());
    case kInfoHorizontalOnPage:
        return startAt.page >= 0 ? static_cast<double>(startAt.x) : -1.0;
    case kInfoVerticalOnPage:
        return startAt.page >= 0 ? static_cast<double>(startAt.top) : -1.0;
    case kInfoHorizontalInText:
    case kInfoVerticalInText: {
        // Offsets from the text area, using the page setup of the section printed on that page: x
        // minus the left margin and gutter, or top minus the magnitude of the top margin. For x
        // 150, left 72 and gutter 18 the answer is 60.
        if (startAt.page < 0) return -1.0;
        const PageBox& page = layout.pages[static_cast<size_t>(startAt.page)];
        const PageSetup& ps = d.sections[static_cast<size_t>(page.section)].page;
        return type == kInfoHorizontalInText ? startAt.x - (ps.left + ps.gutter)
                                             : startAt.top - std::abs(ps.top);
    }
    case kInfoColumnNumber: {
        if (startAt.page < 0) return -1;
        // Characters from the start of the laid-out line, counted from 1: a span starting at 25 on
        // a line starting at 20 gives 6.
        return static_cast<int32_t>(span.start - layout.lines[startAt.line].start + 1);
    }
    case kInfoLineNumber:
        // A lineOnPage of 0 or less gives -1, as does a position on no page.
        return startAt.page >= 0 && startAt.lineOnPage > 0 ? static_cast<int32_t>(startAt.lineOnPage)
                                                           : -1;
    case kInfoWithinTable:
        return Variant::Bool(s.tableAt(span.start) >= 0);
    default:
        // Any other Information type raises a bad-parameter error naming the number.
        RaiseWordError(kErrBadParameter, "Information(" + std::to_string(type) + ")");
    }
}

int32_t moveSelection(OpenDocument& doc, int32_t unit, int32_t count, bool extend) {
    // Only characters and words are moved by; every other unit raises before the selection is
    // touched.
    if (unit != kUnitCharacter && unit != kUnitWord)
        RaiseWordError(kErrBadParameter, "the unit " + std::to_string(unit));
    doc.selection = doc.clamp(doc.selection);
    const WordDocument& d = doc.content.doc();
    const Story& s = d.stories[doc.selection.story];
    const bool right = count > 0;
    int32_t left = std::abs(count);
    int32_t moved = 0;
    TextSpan& sel = doc.selection;
    // Without extend, a non-collapsed selection first collapses to its end (moving right) or its
    // start (moving left), kept at or before the last insertion point; that uses up one unit. For
    // 5..9 and count 3 it collapses to 9 and two character steps follow.
    if (!extend && sel.start != sel.end && left > 0) {
        if (right)
            sel.start = sel.end;
        else
            sel.end = sel.start;
        sel.start = sel.end = std::min(sel.start, lastInsertion(s));
        doc.startActive = false;
        --left;
        ++moved;
    }
    // The end that moves.
    uint32_t pos = extend ? (doc.startActive ? sel.start : sel.end) : sel.start;
    // An extending move may reach s.size(), so the selection can take in the final paragraph mark;
    // a collapsed point stops before it.
    const uint32_t limit = extend ? s.size() : lastInsertion(s);
    // Steps one position and then past any hidden run. It returns false only when already at 0 or
    // at limit, which ends the loop.
    auto step = [&](bool forward) -> bool {
        if (forward) {
            if (pos >= limit) return false;
            ++pos;
            while (pos < limit && hiddenAt(d, s, pos))
                ++pos;
        } else {
            if (pos == 0) return false;
            --pos;
            while (pos > 0 && hiddenAt(d, s, pos))
                --pos;
        }
        return true;
    };
    for (; left > 0; --left) {
        bool ok = false;
        if (unit == kUnitCharacter) {
            ok = step(right);
        } else if (right) {
            // To the start of the next word: over this word, then over the spaces after it.
            const uint32_t from = pos;
            while (pos < limit && wordChar(s.text[pos]))
                step(true);
            // With no word characters under pos, a single punctuation character is crossed
            // instead. In "foo, bar" from 0 the first move stops at 3 (the comma); the second
            // crosses the comma and the space to 5.
            if (pos == from) step(true);
            while (pos < limit && s.text[pos] == u' ')
                step(true);
            ok = pos != from;
        } else {
            const uint32_t from = pos;
            // Goes back over spaces, then over either one non-word character or the whole word
            // before pos.
            while (pos > 0 && s.text[pos - 1] == u' ')
                step(false);
            if (pos > 0 && !wordChar(s.text[pos - 1]))
                step(false);
            else
                while (pos > 0 && wordChar(s.text[pos - 1]))
                    step(false);
            ok = pos != from;
        }
        // A unit that cannot move stops the loop, so the result can be smaller than |count|.
        if (!ok) break;
        ++moved;
    }
    if (!extend) {
        sel.start = sel.end = pos;
        doc.startActive = false;
    } else {
        // The anchor is the end that was not active, and the span is reordered around the new
        // position. For anchor 10 and pos 4 the selection becomes 4..10 with the start active.
        const uint32_t anchor = doc.startActive ? sel.end : sel.start;
        sel.start = std::min(anchor, pos);
        sel.end = std::max(anchor, pos);
        doc.startActive = pos < anchor;
    }
    return moved;
}

int32_t homeEndSelection(OpenDocument& doc, int32_t unit, bool end, bool extend) {
    doc.selection = doc.clamp(doc.selection);
    const WordDocument& d = doc.content.doc();
    const Story& s = d.stories[doc.selection.story];
    TextSpan& sel = doc.selection;
    // The active end, read before the selection is changed.
    const uint32_t active = doc.startActive ? sel.start : sel.end;
    uint32_t target = 0;
    if (unit == kUnitStory) {
        target = end ? lastInsertion(s) : 0;
    } else if (unit == kUnitLine) {
        const DocumentLayout& layout = doc.content.layout();
        // End works from the active end, Home from the selection's start. A position the layout
        // cannot place (page < 0) stays where it is.
        const uint32_t at = end ? active : std::min(sel.start, lastInsertion(s));
        const Location l = layout.locate(sel.story, std::min(at, lastInsertion(s)));
        if (l.page < 0) {
            target = at;
        } else {
            const LineBox& line = layout.lines[l.line];
            if (!end) {
                target = line.start;
            } else {
                // Before a mark that ends the line; after the last character otherwise.
                target = line.end;
                if (target > line.start) {
                    const char16_t c = s.text[target - 1];
                    if (c == kParagraphMark || c == kCellMark || c == kLineBreak ||
                        c == kPageBreak || c == kColumnBreak)
                        --target;
                }
                target = std::min(target, lastInsertion(s));
            }
        }
    } else if (unit == kUnitParagraph) {
        // Paragraph moves go to the recorded end, or the start, of the paragraph holding the
        // active end.
        const size_t p = s.paragraphAt(active);
        target = end ? s.paragraphs[p].end : s.paragraphStart(p);
    } else {
        RaiseWordError(kErrBadParameter, "the unit " + std::to_string(unit));
    }
    // Recorded before the update. With extend, the result says whether the active end moved;
    // without it, whether the selection changed at all. Either way it is 1 or 0.
    const uint32_t before = extend ? active : sel.start;
    if (extend) {
        const uint32_t anchor = doc.startActive ? sel.end : sel.start;
        sel.start = std::min(anchor, target);
        sel.end = std::max(anchor, target);
        doc.startActive = target < anchor;
    } else {
        const bool changed = sel.start != target || sel.end != target;
        sel.start = sel.end = target;
        doc.startActive = false;
        return changed ? 1 : 0;
    }
    return before != target ? 1 : 0;
}

} // namespace corvane::office::word
