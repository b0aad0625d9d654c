// Range, Selection, Font and Style.

#include <algorithm>
#include <cmath>

#include "outside/office/word/automation/TextOps.h"
#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/automation/WordMembers.h"
#include "outside/office/word/automation/WordObjects.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

namespace {

constexpr int32_t kUndefined = 9999999; // wdUndefined: the range holds different values
// The Color value that Font reports for kAutoColor, and that maps back to kAutoColor when
// assigned.
constexpr int32_t kColorAutomatic = -16777216;

// WdGoToItem, WdGoToDirection.
constexpr int32_t kGoToBookmark = -1;
constexpr int32_t kGoToPage = 1;
constexpr int32_t kGoToSection = 0;
// These are Which values, so kGoToLast sharing -1 with kGoToBookmark does not clash: the two are
// read from different arguments.
constexpr int32_t kGoToAbsolute = 1;
constexpr int32_t kGoToNext = 2;
constexpr int32_t kGoToPrevious = 3;
constexpr int32_t kGoToLast = -1;

// WdColorIndex 1..16 as COLORREF (0x00BBGGRR).
constexpr uint32_t kColorIndexes[17] = {
    kAutoColor, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x800000,   0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

// The style id for a style given by name (user-visible or id) or as a Style object.
std::u16string styleIdOf(const WordDocument& doc, const Variant& value) {
    // A Style object is read through its NameLocal property and any other value is turned to text;
    // either result is then looked up as a style name.
    std::u16string name;
    if (value.vt() == com::VT_DISPATCH)
        name = com::GetProperty(value.dispatch(), u"NameLocal").ToString();
    else
        name = value.ToString();
    auto id = doc.styles.idForName(name);
    if (!id) RaiseWordError(kErrNoSuchMember, "no style named \"" + platform::toUtf8(name) + "\"");
    return *id;
}

// Reports the style of the paragraph holding the clamped span's start, by display name, as a new
// StyleObject whose Type is 1.
Variant styleOf(OpenDocument& d, TextSpan span) {
    span = d.clamp(span);
    const WordDocument& doc = d.content.doc();
    const Story& s = doc.stories[span.story];
    const Paragraph& p = s.paragraphs[s.paragraphAt(span.start)];
    return DispatchOf(new StyleObject(doc.styles.displayName(doc.paraFormats[p.format].style), 1));
}

// Selection.GoTo: the main-text position it goes to.
uint32_t goTo(OpenDocument& d, const DispatchArgs& a, TextSpan& target) {
    // Missing arguments default to What page, Which absolute and Count 1. The Name argument is
    // read only for bookmarks.
    const int32_t what = a.IsMissing(0) ? kGoToPage : a.I4(0);
    const int32_t which = a.IsMissing(1) ? kGoToAbsolute : a.I4(1);
    const bool hasCount = !a.IsMissing(2);
    const int32_t count = hasCount ? a.I4(2) : 1;
    const WordDocument& doc = d.content.doc();
    const Story& main = doc.main();
    // Bookmarks are searched in the main story only, by NameEquals. The target covers the whole
    // bookmark, and the return value is its start.
    if (what == kGoToBookmark) {
        if (a.IsMissing(3)) RaiseWordError(kErrBadParameter, "GoTo a bookmark needs its Name");
        const std::u16string name = a.Str(3);
        for (const Bookmark& b : main.bookmarks)
            if (com::detail::NameEquals(b.name, name)) {
                target = {0, b.range.start, b.range.end};
                return b.range.start;
            }
        RaiseWordError(kErrNoSuchMember, "no bookmark \"" + platform::toUtf8(name) + "\"");
    }
    if (what != kGoToPage && what != kGoToSection)
        RaiseWordError(kErrBadParameter, "GoTo What " + std::to_string(what));
    const DocumentLayout& layout = d.content.layout();
    if (what == kGoToSection) {
        // Count is clamped to 1..section count. Section 1 starts at 0 and section n one past the
        // end of section n-1, so Count 3 goes to sections[1].end + 1 and Count 0 goes to 0.
        const int32_t n = std::clamp<int32_t>(count, 1, static_cast<int32_t>(doc.sections.size()));
        const uint32_t pos = n == 1 ? 0 : doc.sections[static_cast<size_t>(n - 2)].end + 1;
        target = {0, pos, pos};
        return pos;
    }
    const int32_t pages = static_cast<int32_t>(layout.pages.size());
    // The current page comes from the main-story selection: the live one in main view, else the
    // kept one.
    const Location here = layout.locate(0, d.seekView == kSeekMainDocument
                                               ? d.clamp(d.selection).start
                                               : d.clamp(d.mainSelection).start);
    int32_t page = 0; // 0-based
    switch (which) {
    // Count is 1-based for absolute moves, so Count 1 is index 0. Next and Previous step from the
    // current page, with a negative page from locate taken as 0.
    case kGoToAbsolute: page = count - 1; break;
    case kGoToNext: page = std::max(0, here.page) + (hasCount ? count : 1); break;
    case kGoToPrevious: page = std::max(0, here.page) - (hasCount ? count : 1); break;
    case kGoToLast: page = pages - 1; break;
    default: RaiseWordError(kErrBadParameter, "GoTo Which " + std::to_string(which));
    }
    // A result past either end is pulled in: with 5 pages, Next by 10 from index 2 gives 12, which
    // becomes 4.
    page = std::clamp(page, 0, std::max(0, pages - 1));
    // The first character of the main text printed on that page (or before it, for a page
    // that holds none).
    uint32_t pos = 0;
    // Walks back from the chosen page to the nearest page at or before it that holds a main-story
    // line, and takes that page's first such line. pos stays 0 if none is found.
    for (int32_t p = page; p >= 0; --p) {
        bool found = false;
        for (uint32_t li : layout.pages[static_cast<size_t>(p)].lines)
            if (layout.lines[li].story == 0) {
                pos = layout.lines[li].start;
                found = true;
                break;
            }
        if (found) break;
    }
    // For pages and sections the target is an empty span in the main story.
    target = {0, pos, pos};
    return pos;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Range

std::span<const DispatchMember<RangeObject>> RangeObject::Members() {
    using Self = RangeObject;
    // Each entry gives a dispatch id, the name, get/put/call kind, an argument count and a
    // handler. Entries sharing an id are the get and put of one property. Every handler first
    // calls checkOpen for reads or checkEditable for edits, and passes span_ through clamp before
    // using it on the document.
    static const DispatchMember<Self> members[] = {
        {1, u"Start", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             r = static_cast<int32_t>(self.doc_->clamp(self.span_).start);
             return S_OK;
         }},
        {1, u"Start", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.doc_->checkOpen();
             const int32_t v = a.I4(0);
             // Negative positions raise out of range; a position beyond the story is left for
             // clamp to fit.
             if (v < 0) RaiseWordError(kErrValueOutOfRange);
             self.span_.start = static_cast<uint32_t>(v);
             // Moving Start past End drags End along before clamping, so span 10..20 with Start 25
             // becomes 25..25.
             self.span_.end = std::max(self.span_.end, self.span_.start);
             self.span_ = self.doc_->clamp(self.span_);
             return S_OK;
         }},
        {2, u"End", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             r = static_cast<int32_t>(self.doc_->clamp(self.span_).end);
             return S_OK;
         }},
        {2, u"End", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.doc_->checkOpen();
             const int32_t v = a.I4(0);
             if (v < 0) RaiseWordError(kErrValueOutOfRange);
             self.span_.end = static_cast<uint32_t>(v);
             // Moving End before Start drags Start along, so span 10..20 with End 5 becomes 5..5
             // before clamping.
             self.span_.start = std::min(self.span_.start, self.span_.end);
             self.span_ = self.doc_->clamp(self.span_);
             return S_OK;
         }},
        {3, u"Text", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             r = spanText(*self.doc_, self.span_);
             return S_OK;
         }},
        {3, u"Text", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = *self.doc_;
             // Editability is checked on the stored story before anything changes.
             d.checkEditable(self.span_.story);
             const std::u16string text = a.Str(0);
             const TextSpan span = d.clamp(self.span_);
             const uint32_t end = d.content.replace(span.story, span.start, span.end, text);
             // replace returns the end of the new text, so the range then covers exactly the
             // inserted text: replacing 5..8 with "abcd" and getting 9 back gives 5..9.
             self.span_ = {span.story, end - static_cast<uint32_t>(text.size()), end};
             return S_OK;
         }},
        {4, u"Select", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             OpenDocument& d = *self.doc_;
             d.checkOpen();
             // The document selection takes the clamped range with startActive cleared. Selecting
             // a main-story range also switches the view to the main document.
             d.selection = d.clamp(self.span_);
             d.startActive = false;
             if (d.selection.story == 0) d.seekView = kSeekMainDocument;
             return S_OK;
         }},
        {5, u"Information", kGet | kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             self.doc_->checkOpen();
             // The Type argument picks what is asked. false is passed where Selection passes its
             // startActive flag.
             r = spanInformation(*self.doc_, self.span_, false, a.I4(0));
             return S_OK;
         },
         {u"Type"}},
        {6, u"Font", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             // The Font object gets the span as clamped at this call.
             r = DispatchOf(new FontObject(self.doc_, self.doc_->clamp(self.span_)));
             return S_OK;
         }},
        {7, u"Collapse", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.doc_->checkOpen();
             // A missing Direction collapses to the start, and so does any value other than
             // kCollapseEnd.
             const int32_t direction = a.IsMissing(0) ? kCollapseStart : a.I4(0);
             self.span_ = self.doc_->clamp(self.span_);
             if (direction == kCollapseEnd)
                 self.span_.start = self.span_.end;
             else
                 self.span_.end = self.span_.start;
             return S_OK;
         },
         {u"Direction"}, 0},
        {8, u"StoryType", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             const TextSpan s = self.doc_->clamp(self.span_);
             // Reports the type of the story that the clamped span lies in.
             r = static_cast<int32_t>(self.doc_->content.doc().stories[s.story].type);
             return S_OK;
         }},
        {9, u"Style", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             r = styleOf(*self.doc_, self.span_);
             return S_OK;
         }},
        {9, u"Style", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = *self.doc_;
             d.checkEditable(self.span_.story);
             const TextSpan s = d.clamp(self.span_);
             // setParagraphStyle gets the whole clamped span. An unknown style name raises in
             // styleIdOf before anything is styled.
             d.content.setParagraphStyle(s.story, s.start, s.end, styleIdOf(d.content.doc(), a[0]));
             return S_OK;
         }},
        {10, u"Delete", kCall, 2,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = *self.doc_;
             d.checkEditable(self.span_.story);
             const TextSpan s = d.clamp(self.span_);
             // Erases the clamped span and returns how many characters were removed. The range is
             // then left empty at its start.
             const std::u16string removed = d.content.erase(s.story, s.start, s.end);
             self.span_.end = self.span_.start;
             r = static_cast<int32_t>(removed.size());
             return S_OK;
         },
         {u"Unit", u"Count"}, 0},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------
// Selection

std::span<const DispatchMember<SelectionObject>> SelectionObject::Members() {
    using Self = SelectionObject;
    // The Selection holds no span of its own: each handler reads and writes the active document's
    // selection through session_, so one Selection object follows whichever document is active at
    // each call.
    static const DispatchMember<Self> members[] = {
        {1, u"Start", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = static_cast<int32_t>(d.clamp(d.selection).start);
             return S_OK;
         }},
        {1, u"Start", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t v = a.I4(0);
             if (v < 0) RaiseWordError(kErrValueOutOfRange);
             d.selection.start = static_cast<uint32_t>(v);
             // Same rule as Range.Start: a Start past End drags End along, then the selection is
             // clamped and startActive cleared.
             d.selection.end = std::max(d.selection.end, d.selection.start);
             d.selection = d.clamp(d.selection);
             d.startActive = false;
             return S_OK;
         }},
        {2, u"End", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = static_cast<int32_t>(d.clamp(d.selection).end);
             return S_OK;
         }},
        {2, u"End", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t v = a.I4(0);
             if (v < 0) RaiseWordError(kErrValueOutOfRange);
             d.selection.end = static_cast<uint32_t>(v);
             // Likewise, an End before Start drags Start along.
             d.selection.start = std::min(d.selection.start, d.selection.end);
             d.selection = d.clamp(d.selection);
             d.startActive = false;
             return S_OK;
         }},
        {3, u"Text", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = spanText(d, d.selection);
             return S_OK;
         }},
        {3, u"Text", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const TextSpan s = d.clamp(d.selection);
             d.checkEditable(s.story);
             const std::u16string text = a.Str(0);
             const uint32_t end = d.content.replace(s.story, s.start, s.end, text);
             // As with Range.Text, the selection then covers the inserted text. startActive is
             // left as it was.
             d.selection = {s.story, end - static_cast<uint32_t>(text.size()), end};
             return S_OK;
         }},
        {4, u"Information", kGet | kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             // Passes the selection's startActive flag, where Range passes false.
             r = spanInformation(d, d.selection, d.startActive, a.I4(0));
             return S_OK;
         },
         {u"Type"}},
        {5, u"MoveRight", kCall, 3,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t unit = a.IsMissing(0) ? kUnitCharacter : a.I4(0);
             const int32_t count = a.IsMissing(1) ? 1 : a.I4(1);
             // Any nonzero Extend extends the selection. A missing Unit means characters, and a
             // missing Count means 1.
             const bool extend = !a.IsMissing(2) && a.I4(2) != 0;
             r = moveSelection(d, unit, count, extend);
             return S_OK;
         },
         {u"Unit", u"Count", u"Extend"}, 0},
        {6, u"MoveLeft", kCall, 3,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t unit = a.IsMissing(0) ? kUnitCharacter : a.I4(0);
             const int32_t count = a.IsMissing(1) ? 1 : a.I4(1);
             const bool extend = !a.IsMissing(2) && a.I4(2) != 0;
             // MoveLeft is MoveRight with Count negated, so MoveLeft with Count -2 passes 2, just
             // as MoveRight with 2 does.
             r = moveSelection(d, unit, -count, extend);
             return S_OK;
         },
         {u"Unit", u"Count", u"Extend"}, 0},
        {7, u"Collapse", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t direction = a.IsMissing(0) ? kCollapseStart : a.I4(0);
             d.selection = d.clamp(d.selection);
             if (direction == kCollapseEnd)
                 d.selection.start = d.selection.end;
             else
                 d.selection.end = d.selection.start;
             d.startActive = false;
             return S_OK;
         },
         {u"Direction"}, 0},
        {8, u"GoTo", kCall, 4,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             TextSpan target;
             goTo(d, a, target);
             // GoTo always lands in the main story, so the view is switched to the main document
             // before the selection is set.
             if (d.seekView != kSeekMainDocument) d.seekView = kSeekMainDocument;
             d.selection = d.clamp(target);
             d.startActive = false;
             // Returns a new Range over the selection GoTo produced, in the active document.
             r = DispatchOf(new RangeObject(self.session_->active->document(), d.selection));
             return S_OK;
         },
         {u"What", u"Which", u"Count", u"Name"}, 0},
        {9, u"HomeKey", kCall, 2,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             // A missing Unit means a line. homeEndSelection gets false for Home and true for End.
             const int32_t unit = a.IsMissing(0) ? kUnitLine : a.I4(0);
             const bool extend = !a.IsMissing(1) && a.I4(1) != 0;
             r = homeEndSelection(d, unit, false, extend);
             return S_OK;
         },
         {u"Unit", u"Extend"}, 0},
        {10, u"EndKey", kCall, 2,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t unit = a.IsMissing(0) ? kUnitLine : a.I4(0);
             const bool extend = !a.IsMissing(1) && a.I4(1) != 0;
             r = homeEndSelection(d, unit, true, extend);
             return S_OK;
         },
         {u"Unit", u"Extend"}, 0},
        {11, u"WholeStory", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             d.selection = d.clamp(d.selection);
             // Widens the selection to the whole story it is in, from 0 to the story's size.
             d.selection.start = 0;
             d.selection.end = d.content.doc().stories[d.selection.story].size();
             d.startActive = false;
             return S_OK;
         }},
        {12, u"Cut", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const TextSpan s = d.clamp(d.selection);
             d.checkEditable(s.story);
             // The text is erased and the selection collapses to where it began; this handler
             // touches no clipboard.
             d.content.erase(s.story, s.start, s.end);
             d.selection = d.clamp({s.story, s.start, s.start});
             d.startActive = false;
             return S_OK;
         }},
        {13, u"Copy", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             // Only fetches the active document; nothing in the document or the selection changes.
             self.session_->activeDocument();
             return S_OK;
         }},
        {14, u"TypeText", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const TextSpan s = d.clamp(d.selection);
             d.checkEditable(s.story);
             std::u16string text = a.Str(0);
             // Each "\n" becomes a paragraph mark before insertion.
             for (char16_t& c : text)
                 if (c == u'\n') c = kParagraphMark;
             const uint32_t end = d.content.replace(s.story, s.start, s.end, text);
             // Unlike Text, typing leaves the selection empty just after the typed text.
             d.selection = {s.story, end, end};
             d.startActive = false;
             return S_OK;
         },
         {u"Text"}},
        {15, u"Style", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = styleOf(d, d.selection);
             return S_OK;
         }},
        {15, u"Style", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const TextSpan s = d.clamp(d.selection);
             d.checkEditable(s.story);
             d.content.setParagraphStyle(s.story, s.start, s.end, styleIdOf(d.content.doc(), a[0]));
             return S_OK;
         }},
        {16, u"Font", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             // The Font and Range objects get the selection as clamped at this call, tied to the
             // active document.
             r = DispatchOf(new FontObject(self.session_->active->document(), d.clamp(d.selection)));
             return S_OK;
         }},
        {17, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = DispatchOf(new RangeObject(self.session_->active->document(), d.clamp(d.selection)));
             return S_OK;
         }},
        {18, u"StoryType", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             OpenDocument& d = self.session_->activeDocument();
             r = static_cast<int32_t>(d.content.doc().stories[d.clamp(d.selection).story].type);
             return S_OK;
         }},
        {19, u"StartIsActive", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.session_->activeDocument().startActive);
             return S_OK;
         }},
        {19, u"StartIsActive", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             // The start can be active only for a non-empty selection, so setting true on an empty
             // one stores false.
             d.startActive = a.Bool(0) && d.selection.start != d.selection.end;
             return S_OK;
         }},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------
// Font

namespace {

// One value over the span: the common one, or nothing when the characters differ.
template <class F> auto common(OpenDocument& d, TextSpan span, F get) -> std::optional<decltype(get(CharFormat{}))> {
    span = d.clamp(span);
    const WordDocument& doc = d.content.doc();
    const Story& s = doc.stories[span.story];
    if (span.start == span.end) return get(doc.charFormats[d.content.formatAt(span.story, span.start)]);
    std::optional<decltype(get(CharFormat{}))> value;
    uint32_t last = UINT32_MAX;
    for (uint32_t i = span.start; i < span.end; ++i) {
        // A character whose format index matches the one before is skipped, so each run is read
        // once. last starts at UINT32_MAX so that the first character is always read.
        if (s.formats[i] == last) continue;
        last = s.formats[i];
        auto v = get(doc.charFormats[last]);
        // The first differing value ends the scan with nothing: bold, bold, plain gives nullopt.
        if (value && !(*value == v)) return std::nullopt;
        value = v;
    }
    return value;
}

// Checks the clamped span's story for editing, then has formatCharacters apply f over the span.
void change(OpenDocument& d, TextSpan span, const std::function<void(CharFormat&)>& f) {
    span = d.clamp(span);
    d.checkEditable(span.story);
    d.content.formatCharacters(span.story, span.start, span.end, f);
}

// Returns the first table index holding the color. An unmatched color returns 0, the same index as
// kAutoColor.
int32_t colorIndexOf(uint32_t color) {
    for (int32_t i = 0; i <= 16; ++i)
        if (kColorIndexes[i] == color) return i;
    return 0;
}

} // namespace

std::span<const DispatchMember<FontObject>> FontObject::Members() {
    using Self = FontObject;
    // Every put here goes through change, so it needs an editable story; every get calls checkOpen
    // and reads through common.
    static const DispatchMember<Self> members[] = {
        {1, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.font; });
             // A span with mixed fonts reports an empty name.
             r = v ? *v : std::u16string();
             return S_OK;
         }},
        {1, u"Name", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const std::u16string name = a.Str(0);
             change(*self.doc_, self.span_, [&](CharFormat& f) { f.font = name; });
             return S_OK;
         }},
        {2, u"Size", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.size; });
             // A mixed span reports kUndefined as a double, the type Size is reported in.
             r = v ? *v : static_cast<double>(kUndefined);
             return S_OK;
         }},
        {2, u"Size", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const double size = a.R8(0);
             // Written as a negation so that NaN fails too. The size is then rounded to the
             // nearest half: 10.3 doubles to 20.6, rounds to 21, and halves to 10.5.
             if (!(size >= 1 && size <= 1638)) RaiseWordError(kErrValueOutOfRange);
             const double rounded = std::round(size * 2) / 2;
             change(*self.doc_, self.span_, [&](CharFormat& f) { f.size = rounded; });
             return S_OK;
         }},
        {3, u"Bold", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.bold; });
             // True reads as -1, false as 0, and a mixed span as kUndefined.
             r = v ? (*v ? -1 : 0) : kUndefined;
             return S_OK;
         }},
        {3, u"Bold", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             // Any nonzero value turns it on.
             const bool on = a.I4(0) != 0;
             change(*self.doc_, self.span_, [&](CharFormat& f) { f.bold = on; });
             return S_OK;
         }},
        {4, u"Italic", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.italic; });
             r = v ? (*v ? -1 : 0) : kUndefined;
             return S_OK;
         }},
        {4, u"Italic", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const bool on = a.I4(0) != 0;
             change(*self.doc_, self.span_, [&](CharFormat& f) { f.italic = on; });
             return S_OK;
         }},
        {5, u"Underline", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.underline; });
             r = v ? static_cast<int32_t>(*v) : kUndefined;
             return S_OK;
         }},
        {5, u"Underline", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const int32_t kind = a.I4(0);
             // Kinds 0..27 are accepted and stored as one byte.
             if (kind < 0 || kind > 27) RaiseWordError(kErrValueOutOfRange);
             change(*self.doc_, self.span_,
                    [&](CharFormat& f) { f.underline = static_cast<uint8_t>(kind); });
             return S_OK;
         }},
        {6, u"Color", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.color; });
             // A mixed span gives kUndefined, kAutoColor gives kColorAutomatic, and any other
             // color gives its stored value.
             r = !v ? kUndefined : *v == kAutoColor ? kColorAutomatic : static_cast<int32_t>(*v);
             return S_OK;
         }},
        {6, u"Color", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const int32_t v = a.I4(0);
             // kColorAutomatic maps to kAutoColor. Any other value keeps its low 24 bits, so
             // 0x01FF0000 is stored as 0xFF0000.
             const uint32_t color = v == kColorAutomatic ? kAutoColor : static_cast<uint32_t>(v) & 0xFFFFFF;
             change(*self.doc_, self.span_, [&](CharFormat& f) { f.color = color; });
             return S_OK;
         }},
        {7, u"ColorIndex", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.color; });
             // Colors outside the index table read as 0, the same index as automatic.
             r = v ? colorIndexOf(*v) : kUndefined;
             return S_OK;
         }},
        {7, u"ColorIndex", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const int32_t index = a.I4(0);
             // Indexes 0..16 pick a table entry, so index 0 sets kAutoColor.
             if (index < 0 || index > 16) RaiseWordError(kErrValueOutOfRange);
             change(*self.doc_, self.span_,
                    [&](CharFormat& f) { f.color = kColorIndexes[index]; });
             return S_OK;
         }},
        {8, u"Hidden", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.hidden; });
             // Hidden and StrikeThrough have only a get here, reported the same way as Bold.
             r = v ? (*v ? -1 : 0) : kUndefined;
             return S_OK;
         }},
        {9, u"StrikeThrough", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             auto v = common(*self.doc_, self.span_, [](const CharFormat& f) { return f.strike; });
             r = v ? (*v ? -1 : 0) : kUndefined;
             return S_OK;
         }},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------
// Style

std::span<const DispatchMember<StyleObject>> StyleObject::Members() {
    using Self = StyleObject;
    static const DispatchMember<Self> members[] = {
        {0, u"NameLocal", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Returns the stored name_ as it is; nothing is looked up again.
             r = self.name_;
             return S_OK;
         }},
        {1, u"Type", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = self.type_;
             return S_OK;
         }},
    };
    return members;
}

} // namespace corvane::office::word
