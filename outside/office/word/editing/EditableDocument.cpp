/*
 * Holds a WordDocument with a layout that is rebuilt only when asked for, plus a stack of undo
 * snapshots. Each edit clamps its positions, calls begin to copy what it will touch (one story,
 * the shape vector, the settings, and always the story count and saved flag), changes the model,
 * then calls commit. commit pushes the snapshot, clears saved and drops the cached layout. undo
 * pops the newest snapshot and writes back only the parts it holds. While revisions are tracked,
 * edits to story 0 also record Revision entries, kept sorted by start.
 */
#include "outside/office/word/editing/EditableDocument.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cwctype>
#include <map>

#include "outside/office/word/layout/LayoutEngine.h"
#include "platform/text/Utf16.h"
#include "platform/time/OleDate.h"

namespace corvane::office::word {
namespace {

// tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; the OLE date result
// timestamps recorded revisions.
double now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    platform::CalendarTime c;
    c.year = static_cast<uint16_t>(local.tm_year + 1900);
    c.month = static_cast<uint16_t>(local.tm_mon + 1);
    c.day = static_cast<uint16_t>(local.tm_mday);
    c.hour = static_cast<uint16_t>(local.tm_hour);
    c.minute = static_cast<uint16_t>(local.tm_min);
    c.second = static_cast<uint16_t>(local.tm_sec);
    double out = 0;
    platform::calendarToOleDate(c, out);
    return out;
}

} // namespace

// Built on first use after construction, commit or undo, since each of those resets layout_; the
// returned reference stays valid only until the next change.
const DocumentLayout& EditableDocument::layout() {
    if (!layout_) layout_ = layoutDocument(doc_);
    return *layout_;
}

// doc_.stories.at throws std::out_of_range for a bad story before anything is modified. storyCount
// is always recorded so that undo can drop stories the change appends, such as the frame story
// from addTextBox.
EditableDocument::Snapshot EditableDocument::begin(std::optional<uint32_t> story, bool shapes,
                                                   bool settings) const {
    Snapshot s;
    if (story) s.story = std::make_pair(*story, doc_.stories.at(*story));
    s.storyCount = doc_.stories.size();
    if (shapes) s.shapes = doc_.shapes;
    if (settings) s.settings = doc_.settings;
    s.saved = saved;
    return s;
}

// The snapshot keeps the saved flag from before the change, so an undo can restore Saved to true.
void EditableDocument::commit(Snapshot s) {
    undo_.push_back(std::move(s));
    saved = false;
    layout_.reset();
}

// Returns false with nothing to undo. Example: addTextBox snapshots storyCount 3 and appends story
// 3; undo restores story 0 and the shapes, then resizes stories back to 3.
bool EditableDocument::undo() {
    if (undo_.empty()) return false;
    Snapshot s = std::move(undo_.back());
    undo_.pop_back();
    if (s.story && s.story->first < doc_.stories.size())
        doc_.stories[s.story->first] = std::move(s.story->second);
    if (doc_.stories.size() > s.storyCount) doc_.stories.resize(s.storyCount);
    if (s.shapes) doc_.shapes = std::move(*s.shapes);
    if (s.settings) doc_.settings = std::move(*s.settings);
    saved = s.saved;
    layout_.reset();
    return true;
}

// No begin/commit here, so creating the story is no undo step and the cached layout is kept. The
// story starts with one paragraph mark in the default style.
uint32_t EditableDocument::scratchStory(StoryType type) {
    Story story(type);
    const std::u16string& style = doc_.styles.defaultParagraphStyle();
    story.endParagraph(doc_.paraFormats.intern(doc_.styles.paragraphBase(style)),
                       doc_.charFormats.intern(doc_.styles.paragraphRunBase(style)));
    doc_.stories.push_back(std::move(story));
    return static_cast<uint32_t>(doc_.stories.size() - 1);
}

// Example: text "ab¶" with formats {5,5,7}. formatAt(1) returns 5 from 'a'. formatAt(3) sees a
// mark before it and uses index min(3,2)=2, giving 7. pos is clamped to the size, and the second
// index to size-1, so positions past the end read the last mark's format.
uint32_t EditableDocument::formatAt(uint32_t story, uint32_t pos) const {
    const Story& s = doc_.stories.at(story);
    if (s.formats.empty()) return 0;
    pos = std::min(pos, s.size());
    if (pos > 0 && s.text[pos - 1] != kParagraphMark && s.text[pos - 1] != kCellMark)
        return s.formats[pos - 1];
    return s.formats[std::min<uint32_t>(pos, s.size() - 1)];
}

// paragraphs.back().end is the offset of the final mark, so clamping end there keeps that mark out
// of [start, end). An empty range returns before begin, so no undo step is pushed.
std::u16string EditableDocument::erase(uint32_t story, uint32_t start, uint32_t end) {
    Story& s = doc_.stories.at(story);
    end = std::min(end, s.paragraphs.empty() ? s.size() : s.paragraphs.back().end);
    if (start >= end) return {};
    Snapshot snap = begin(story);
    std::u16string removed = s.text.substr(start, end - start);
    // Only the main story (index 0) is tracked. Its text stays in place and a delete revision
    // covers it. stable_sort keeps earlier revisions first when starts are equal. The removed text
    // is returned in both branches.
    if (doc_.settings.trackRevisions && story == 0) {
        s.revisions.push_back({{start, end}, kRevisionDelete, userName, now(), {}});
        std::stable_sort(s.revisions.begin(), s.revisions.end(),
                         [](const Revision& a, const Revision& b) {
                             return a.range.start < b.range.start;
                         });
    } else {
        s.erase(start, end);
    }
    commit(std::move(snap));
    return removed;
}

// Empty text makes no undo step. pos is clamped to the last mark, so new text lands before it at
// the latest. The format is read before inserting, so it comes from the existing neighbour.
void EditableDocument::insert(uint32_t story, uint32_t pos, std::u16string_view text,
                              std::optional<uint32_t> format) {
    if (text.empty()) return;
    Story& s = doc_.stories.at(story);
    pos = std::min(pos, s.paragraphs.empty() ? s.size() : s.paragraphs.back().end);
    Snapshot snap = begin(story);
    const uint32_t f = format ? *format : formatAt(story, pos);
    s.insert(pos, text, f);
    // Example: inserting "xy" at 4 records an insert revision over {4, 6}.
    if (doc_.settings.trackRevisions && story == 0) {
        s.revisions.push_back({{pos, pos + static_cast<uint32_t>(text.size())}, kRevisionInsert,
                               userName, now(), {}});
        std::stable_sort(s.revisions.begin(), s.revisions.end(),
                         [](const Revision& a, const Revision& b) {
                             return a.range.start < b.range.start;
                         });
    }
    commit(std::move(snap));
}

// Both ends are clamped to the last mark, and end is never below start. With nothing to remove or
// add, the method returns start and pushes no undo step.
uint32_t EditableDocument::replace(uint32_t story, uint32_t start, uint32_t end,
                                   std::u16string_view text) {
    Story& s = doc_.stories.at(story);
    const uint32_t lastMark = s.paragraphs.empty() ? s.size() : s.paragraphs.back().end;
    start = std::min(start, lastMark);
    end = std::clamp(end, start, lastMark);
    if (start == end && text.empty()) return start;
    Snapshot snap = begin(story);
    // With a selection, formatAt(start+1) looks at the character at start, so the new text takes
    // the first selected character's format rather than the one before the selection.
    const uint32_t format = formatAt(story, start < end ? start + 1 : start);
    const bool tracked = doc_.settings.trackRevisions && story == 0;
    uint32_t at = start;
    if (start < end) {
        // Tracked deleted text stays in the story, so the new text goes after it. Example: start
        // 2, end 5, "xy" tracked gives delete {2,5}, insert {5,7}, return 7; untracked it gives 4.
        if (tracked) {
            s.revisions.push_back({{start, end}, kRevisionDelete, userName, now(), {}});
            at = end;
        } else {
            s.erase(start, end);
        }
    }
    s.insert(at, text, format);
    const uint32_t added = static_cast<uint32_t>(text.size());
    if (tracked && added > 0) s.revisions.push_back({{at, at + added}, kRevisionInsert, userName, now(), {}});
    std::stable_sort(s.revisions.begin(), s.revisions.end(),
                     [](const Revision& a, const Revision& b) { return a.range.start < b.range.start; });
    commit(std::move(snap));
    return at + added;
}

// end is clamped to the story size, so paragraph marks can be formatted too. The map sends each
// original format index to its changed, interned one, so `change` runs once per distinct format.
// Example: ten characters using formats 3 and 4 call it twice.
void EditableDocument::formatCharacters(uint32_t story, uint32_t start, uint32_t end,
                                        const std::function<void(CharFormat&)>& change) {
    Story& s = doc_.stories.at(story);
    end = std::min(end, s.size());
    if (start >= end) return;
    Snapshot snap = begin(story);
    std::map<uint32_t, uint32_t> changed;
    for (uint32_t i = start; i < end; ++i) {
        auto it = changed.find(s.formats[i]);
        if (it == changed.end()) {
            CharFormat f = doc_.charFormats[s.formats[i]];
            change(f);
            it = changed.emplace(s.formats[i], doc_.charFormats.intern(f)).first;
        }
        s.formats[i] = it->second;
    }
    commit(std::move(snap));
}

// A story without paragraphs returns before begin. An end below start is treated as start. Every
// character of each paragraph, its mark included, gets the style's run base, replacing direct
// character formatting.
void EditableDocument::setParagraphStyle(uint32_t story, uint32_t start, uint32_t end,
                                         const std::u16string& styleId) {
    Story& s = doc_.stories.at(story);
    if (s.paragraphs.empty()) return;
    Snapshot snap = begin(story);
    const size_t first = s.paragraphAt(start), last = s.paragraphAt(std::max(start, end));
    ParaFormat base = doc_.styles.paragraphBase(styleId);
    base.style = styleId;
    const uint32_t para = doc_.paraFormats.intern(base);
    const uint32_t run = doc_.charFormats.intern(doc_.styles.paragraphRunBase(styleId));
    for (size_t p = first; p <= last && p < s.paragraphs.size(); ++p) {
        s.paragraphs[p].format = para;
        for (uint32_t i = s.paragraphStart(p); i <= s.paragraphs[p].end; ++i)
            s.formats[i] = run;
    }
    commit(std::move(snap));
}

// Story 0 is snapshotted because its anchor list changes; the shapes because one is appended. The
// frame story goes last, so its index is stories.size()-1, and undo trims it through storyCount.
uint32_t EditableDocument::addTextBox(uint32_t anchor, double left, double top, double width,
                                      double height) {
    Snapshot snap = begin(0, true);
    Story box(StoryType::TextFrame);
    const std::u16string& style = doc_.styles.defaultParagraphStyle();
    box.endParagraph(doc_.paraFormats.intern(doc_.styles.paragraphBase(style)),
                     doc_.charFormats.intern(doc_.styles.paragraphRunBase(style)));
    doc_.stories.push_back(std::move(box));
    Shape shape;
    shape.kind = Shape::Kind::TextBox;
    // Example: with two shapes already present the name is "Text Box 3".
    shape.name = u"Text Box " + platform::toUtf16(std::to_string(doc_.shapes.size() + 1));
    shape.left = left;
    shape.top = top;
    shape.width = std::max(0.0, width);
    shape.height = std::max(0.0, height);
    shape.horizontalFrom = RelativeTo::Column;
    shape.verticalFrom = RelativeTo::Line;
    shape.fillVisible = true;
    shape.fillColor = 0xFFFFFF;
    shape.lineVisible = true;
    shape.story = static_cast<int32_t>(doc_.stories.size() - 1);
    shape.wrap = Wrap::InFront;
    doc_.shapes.push_back(shape);
    const uint32_t index = static_cast<uint32_t>(doc_.shapes.size() - 1);
    Story& main = doc_.stories[0];
    // anchor is clamped to the last character of the main story. upper_bound keeps main.shapes
    // sorted by position, placing the new anchor after any at the same position.
    anchor = std::min(anchor, main.size() - 1);
    auto at = std::upper_bound(main.shapes.begin(), main.shapes.end(), anchor,
                               [](uint32_t p, const ShapeAnchor& a) { return p < a.position; });
    main.shapes.insert(at, {anchor, index});
    commit(std::move(snap));
    return index;
}

// Only the shape vector is snapshotted. at() throws for a bad index before commit, so nothing is
// pushed.
void EditableDocument::setShapeFillVisible(uint32_t shape, bool visible) {
    Snapshot snap = begin(std::nullopt, true);
    doc_.shapes.at(shape).fillVisible = visible;
    commit(std::move(snap));
}

void EditableDocument::setShapeLineVisible(uint32_t shape, bool visible) {
    Snapshot snap = begin(std::nullopt, true);
    doc_.shapes.at(shape).lineVisible = visible;
    commit(std::move(snap));
}

// Settings-only snapshot. The flag affects only later edits to story 0.
void EditableDocument::setTrackRevisions(bool on) {
    Snapshot snap = begin(std::nullopt, false, true);
    doc_.settings.trackRevisions = on;
    commit(std::move(snap));
}

// After this, editable() returns true; undo restores the earlier protection through the settings
// snapshot.
void EditableDocument::removeProtection() {
    Snapshot snap = begin(std::nullopt, false, true);
    doc_.settings.protection = kNoProtection;
    commit(std::move(snap));
}

// The whole main story is snapshotted because form fields live in story 0; at() rejects a bad
// field index.
void EditableDocument::setCheckBox(uint32_t field, bool checked) {
    Snapshot snap = begin(0);
    doc_.stories[0].formFields.at(field).checked = checked;
    commit(std::move(snap));
}

void EditableDocument::setTocPageNumbers(uint32_t index, bool on) {
    // Nothing happens, and no undo step is pushed, when the flag already has the requested value.
    if (doc_.stories[0].tablesOfContents.at(index).pageNumbers == on) return;
    // Page numbers come from the layout as it is before the change.
    std::map<size_t, int> pageOfParagraph;
    if (on) {
        const DocumentLayout& lay = layout();
        const Story& s = doc_.stories[0];
        const TableOfContents& toc = s.tablesOfContents[index];
        // The page's printed number is returned, not its index; -1 when the position has no line.
        auto pageNumberAt = [&](uint32_t pos) {
            Location l = lay.locate(0, pos);
            return l.page >= 0 ? lay.pages[static_cast<size_t>(l.page)].number : -1;
        };
        // Entry paragraphs run from the one holding the TOC start until one starts at or after the
        // TOC end.
        for (size_t p = s.paragraphAt(toc.range.start); p < s.paragraphs.size(); ++p) {
            const uint32_t pStart = s.paragraphStart(p), pEnd = s.paragraphs[p].end;
            if (pStart >= toc.range.end) break;
            int page = -1;
            // A link lying inside the entry with a subAddress names a bookmark. The page of that
            // bookmark's start is used; with several matches the last one wins.
            for (const Hyperlink& h : s.hyperlinks)
                if (h.range.start >= pStart && h.range.end <= pEnd && !h.subAddress.empty())
                    for (const Bookmark& b : s.bookmarks)
                        if (b.name == h.subAddress) page = pageNumberAt(b.range.start);
            if (page < 0 && pEnd > pStart) {
                // An entry without a link: the heading with the same text.
                const std::u16string title = s.text.substr(pStart, pEnd - pStart);
                for (size_t q = 0; q < s.paragraphs.size() && page < 0; ++q) {
                    const uint32_t qs = s.paragraphStart(q);
                    if (qs >= toc.range.start && qs < toc.range.end) continue;
                    // Candidates are paragraphs outside the TOC with outline level 8 or below, or
                    // whose style's display name starts with "Heading". The first whose whole text
                    // equals the entry wins, since compare also requires equal length.
                    if (doc_.paraFormats[s.paragraphs[q].format].outlineLevel > 8 &&
                        !doc_.styles.displayName(doc_.paraFormats[s.paragraphs[q].format].style)
                             .starts_with(u"Heading"))
                        continue;
                    if (s.text.compare(qs, s.paragraphs[q].end - qs, title) == 0)
                        page = pageNumberAt(qs);
                }
            }
            if (page >= 0) pageOfParagraph[p] = page;
        }
    }
    // The snapshot is taken only after page numbers are read, so the layout used is the unchanged
    // one.
    Snapshot snap = begin(0);
    Story& s = doc_.stories[0];
    TableOfContents& toc = s.tablesOfContents[index];
    const size_t first = s.paragraphAt(toc.range.start);
    size_t last = s.paragraphAt(toc.range.end > 0 ? toc.range.end - 1 : 0);
    // Walks backwards so that inserting or erasing text in one entry does not shift the offsets of
    // entries still to visit. The `p-- > first` form also stops correctly when first is 0.
    for (size_t p = last + 1; p-- > first;) {
        const uint32_t pStart = s.paragraphStart(p), pEnd = s.paragraphs[p].end;
        if (on) {
            auto page = pageOfParagraph.find(p);
            if (page == pageOfParagraph.end()) continue;
            const std::u16string number = platform::toUtf16(std::to_string(page->second));
            const uint32_t f = pEnd > pStart ? s.formats[pEnd - 1] : s.formats[pEnd];
            // Example: page 12 inserts "\t12" before the mark, in the entry's last character
            // format, and added is 3.
            s.insert(pEnd, u"\t" + number, f);
            const uint32_t added = static_cast<uint32_t>(number.size() + 1);
            // Links and the TOC range that ended at the mark are stretched so the number falls
            // inside them.
            for (Hyperlink& h : s.hyperlinks)
                if (h.range.end == pEnd && h.range.start >= pStart) h.range.end += added;
            if (toc.range.end == pEnd) toc.range.end += added;
            // Entries need a right-aligned stop with a dot leader at the right margin.
            ParaFormat pf = doc_.paraFormats[s.paragraphs[p].format];
            const bool hasRight = std::any_of(pf.tabs.begin(), pf.tabs.end(), [](const TabStop& t) {
                return t.align == TabAlign::Right;
            });
            if (!hasRight) {
                const PageSetup& page = doc_.sections[doc_.sectionAt(pStart)].page;
                // Example: page width 12240, margins 1440 each, gutter 0 and right indent 0 put
                // the stop at 9360.
                const double width = page.width - page.left - page.right - page.gutter;
                pf.tabs.push_back({width - pf.indentRight, TabAlign::Right, TabLeader::Dot});
                s.paragraphs[p].format = doc_.paraFormats.intern(pf);
            }
        } else {
            // Off: the last tab before the mark within this paragraph is found. It is removed with
            // the trailing text only if that text is non-empty and all alphanumeric. "Intro\t12"
            // becomes "Intro"; "Intro\t1-2" is kept.
            const uint32_t tab = static_cast<uint32_t>(s.text.rfind(kTab, pEnd > 0 ? pEnd - 1 : 0));
            if (tab == static_cast<uint32_t>(std::u16string::npos) || tab < pStart) continue;
            bool number = tab + 1 < pEnd;
            for (uint32_t i = tab + 1; i < pEnd; ++i)
                if (!std::iswalnum(s.text[i])) number = false;
            if (number) s.erase(tab, pEnd);
        }
    }
    toc.pageNumbers = on;
    commit(std::move(snap));
}

} // namespace corvane::office::word
