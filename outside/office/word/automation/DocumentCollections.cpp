// The collections of a document (Hyperlinks, Bookmarks, TablesOfContents, Comments, Revisions,
// Footnotes, Endnotes, FormFields, Shapes), their items, and the parts of form fields and shapes.
// One class serves every kind; each member belongs to one kind by its DISPID's hundreds
// (1xx hyperlinks, 2xx bookmarks, ...), and a kind answers the names of its own members only.

#include <algorithm>
#include <cmath>

#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/automation/WordMembers.h"
#include "outside/office/word/automation/WordObjects.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

using com::DISPID;

namespace {

// The hundreds of the DISPIDs of a kind's members.
int groupOf(CollectionKind kind) {
    // The value is compared with id / 100 in findMember, so Bookmarks (2) admits DISPIDs 200 to
    // 299, such as Exists at 201 and ShowHidden at 202.
    switch (kind) {
    case CollectionKind::Hyperlinks: return 1;
    case CollectionKind::Bookmarks: return 2;
    case CollectionKind::TablesOfContents: return 3;
    case CollectionKind::Comments: return 4;
    case CollectionKind::Revisions: return 5;
    // Footnotes and Endnotes share group 6, so both kinds resolve the same 6xx item members, and
    // those members tell the two apart by kind_ when called.
    case CollectionKind::Footnotes:
    case CollectionKind::Endnotes: return 6;
    case CollectionKind::FormFields: return 8;
    case CollectionKind::Shapes: return 9;
    }
    // Reached only for a value outside the listed enumerators; group 0 then lets findMember match
    // just the shared members with DISPIDs below 100.
    return 0;
}

// Resolves a name against Self's member table for one group. Members with DISPIDs under 100, such
// as Item (0) and Count (1), belong to every group; the rest belong only to the group equal to
// their hundreds. The scan follows table order and stops at the first match, so Name resolves to
// 107 for a hyperlink item but to 909 for a shape item. A get/put pair sharing a DISPID yields
// that one id.
template <class Self>
HRESULT findMember(std::u16string_view name, DISPID* id, int group) {
    // A null out pointer is refused before any lookup.
    if (!id) return com::E_POINTER;
    for (const auto& m : Self::Members())
        if ((m.id < 100 || m.id / 100 == group) && com::detail::NameEquals(m.name, name)) {
            *id = m.id;
            return S_OK;
        }
    *id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
}

// Hidden means the name starts with an underscore; an empty name is never hidden.
bool hiddenBookmark(const Bookmark& b) {
    return !b.name.empty() && b.name[0] == u'_';
}

// The bookmarks a collection lists, as indexes into the story's: by name, hidden ones only when
// asked for.
std::vector<uint32_t> listedBookmarks(const OpenDocument& d) {
    const Story& s = d.content.doc().main();
    std::vector<uint32_t> out;
    // Hidden bookmarks are dropped unless the document-wide showHiddenBookmarks flag, set through
    // the collection's ShowHidden, is on.
    for (uint32_t i = 0; i < s.bookmarks.size(); ++i)
        if (d.showHiddenBookmarks || !hiddenBookmark(s.bookmarks[i])) out.push_back(i);
    // Sorted by comparing the UTF-16 names code unit by code unit, so the listed order differs
    // from the storage order. std::sort is not stable, so bookmarks with equal names have no
    // defined order between them. Both Item(n) and Count go through this list.
    std::sort(out.begin(), out.end(), [&](uint32_t a, uint32_t b) {
        return s.bookmarks[a].name < s.bookmarks[b].name;
    });
    return out;
}

// The length of the list a kind is stored in, before any filtering: footnotes and endnotes live on
// the document, every other kind on the main story.
size_t rawCount(const OpenDocument& d, CollectionKind kind) {
    const WordDocument& doc = d.content.doc();
    const Story& s = doc.main();
    switch (kind) {
    case CollectionKind::Hyperlinks: return s.hyperlinks.size();
    case CollectionKind::Bookmarks: return s.bookmarks.size();
    case CollectionKind::TablesOfContents: return s.tablesOfContents.size();
    case CollectionKind::Comments: return s.comments.size();
    case CollectionKind::Revisions: return s.revisions.size();
    case CollectionKind::Footnotes: return doc.footnotes.size();
    case CollectionKind::Endnotes: return doc.endnotes.size();
    case CollectionKind::FormFields: return s.formFields.size();
    case CollectionKind::Shapes: return s.shapes.size();
    }
    return 0;
}

Variant dateOf(double date, const char* what) {
    // A NaN date means no date is recorded. It raises kErrCommandFailed with a message naming the
    // item, for example "the revision has no date", instead of returning a Variant.
    if (std::isnan(date))
        RaiseWordError(kErrCommandFailed, std::string("the ") + what + " has no date");
    return Variant::Date(date);
}

Variant rangeOf(const DocumentRef& d, uint32_t story, TextRange r) {
    // The span goes through the document's clamp before the RangeObject is made, so a stored range
    // that an edit left past the story's end still yields a range inside the story. Every caller
    // here passes story 0, the main story.
    return DispatchOf(new RangeObject(d, d->clamp({story, r.start, r.end})));
}

// A story's text without its final paragraph mark (a note's or comment's text).
Variant wholeStory(const DocumentRef& d, uint32_t story) {
    // stories.at throws for a story index beyond the list. A story of size 6 gives the range 0 to
    // 5, leaving out the final mark; an empty story gives 0 to 0 instead of wrapping below zero.
    const uint32_t size = d->content.doc().stories.at(story).size();
    return DispatchOf(new RangeObject(d, {story, 0, size > 0 ? size - 1 : 0}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Collections

HRESULT CollectionObject::GetIDsOfNames(std::u16string_view name, DISPID* id) {
    // The collection's kind picks the group. A Bookmarks collection answers Exists and ShowHidden,
    // a Shapes collection answers AddTextbox, and every kind answers Item and Count.
    return findMember<CollectionObject>(name, id, groupOf(kind_));
}

std::span<const DispatchMember<CollectionObject>> CollectionObject::Members() {
    using Self = CollectionObject;
    // Built once and shared by all CollectionObjects. Each entry gives the DISPID, name, access
    // flags, number of arguments and handler, and some also give parameter names.
    static const DispatchMember<Self> members[] = {
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = *self.doc_;
             d.checkOpen();
             const Story& s = d.content.doc().main();
             // raw is an index into the stored list for this kind, not a position in the listed
             // order; the ItemObject keeps it and looks the item up again on each call.
             uint32_t raw = 0;
             // A string argument is taken as a name and any other argument as a 1-based number.
             // Name lookup exists only for Bookmarks and FormFields, so every other kind raises
             // kErrNoSuchMember for a string.
             if (a[0].vt() == com::VT_BSTR) {
                 // By name: bookmarks (hidden ones too) and form fields.
                 const std::u16string name = a[0].bstr();
                 bool found = false;
                 if (self.kind_ == CollectionKind::Bookmarks) {
                     // The first bookmark with a matching name wins. This search ignores
                     // ShowHidden, so a hidden bookmark can be reached by name even when Count
                     // leaves it out.
                     for (uint32_t i = 0; i < s.bookmarks.size() && !found; ++i)
                         if (com::detail::NameEquals(s.bookmarks[i].name, name)) {
                             raw = i;
                             found = true;
                         }
                 } else if (self.kind_ == CollectionKind::FormFields) {
                     for (uint32_t i = 0; i < s.formFields.size() && !found; ++i)
                         if (com::detail::NameEquals(s.formFields[i].name, name)) {
                             raw = i;
                             found = true;
                         }
                 }
                 if (!found) RaiseWordError(kErrNoSuchMember);
             } else {
                 const int32_t i = a.I4(0);
                 if (self.kind_ == CollectionKind::Bookmarks) {
                     // For Bookmarks the number counts in the sorted, filtered list. For example,
                     // with Zeta, _Hidden and Alpha stored in that order and hidden ones off, the
                     // list is {2, 0}, so Item(1) gives raw index 2 (Alpha).
                     const auto listed = listedBookmarks(d);
                     if (i < 1 || static_cast<size_t>(i) > listed.size()) RaiseWordError(kErrNoSuchMember);
                     raw = listed[static_cast<size_t>(i - 1)];
                 } else {
                     // Every other kind counts straight through its stored list, so Item(n) is raw
                     // index n - 1. Zero, negatives and numbers past rawCount all raise
                     // kErrNoSuchMember.
                     if (i < 1 || static_cast<size_t>(i) > rawCount(d, self.kind_))
                         RaiseWordError(kErrNoSuchMember);
                     raw = static_cast<uint32_t>(i - 1);
                 }
             }
             r = DispatchOf(new ItemObject(self.doc_, self.kind_, raw));
             return S_OK;
         }},
        {1, u"Count", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.doc_->checkOpen();
             // Bookmarks count only what listedBookmarks lists, which matches numeric Item; other
             // kinds count their whole stored list. The size is cast to 32 bits for the Variant.
             r = static_cast<int32_t>(self.kind_ == CollectionKind::Bookmarks
                                          ? listedBookmarks(*self.doc_).size()
                                          : rawCount(*self.doc_, self.kind_));
             return S_OK;
         }},
        {201, u"Exists", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             self.doc_->checkOpen();
             const std::u16string name = a.Str(0);
             // Unlike numeric Item, Exists looks at every bookmark, hidden ones included, and the
             // loop runs to the end even after a match.
             bool found = false;
             for (const Bookmark& b : self.doc_->content.doc().main().bookmarks)
                 if (com::detail::NameEquals(b.name, name)) found = true;
             r = Variant::Bool(found);
             return S_OK;
         },
         {u"Name"}},
        {202, u"ShowHidden", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // The flag lives on the OpenDocument, not on this object. Setting it through one
             // Bookmarks collection therefore changes Count and Item for every other collection of
             // the same document. Neither accessor calls checkOpen.
             r = Variant::Bool(self.doc_->showHiddenBookmarks);
             return S_OK;
         }},
        {202, u"ShowHidden", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.doc_->showHiddenBookmarks = a.Bool(0);
             return S_OK;
         }},
        {901, u"AddTextbox", kCall, 6,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = *self.doc_;
             // checkEditable runs before any argument is read.
             d.checkEditable(0);
             const int32_t orientation = a.I4(0);
             // Orientation must lie from 1 to 6, or the call raises kErrValueOutOfRange.
             if (orientation < 1 || orientation > 6) RaiseWordError(kErrValueOutOfRange);
             // Anchored where the Anchor range starts, else where the selection is in the text.
             uint32_t anchor;
             // Anchor (argument 5) counts only when given as an object; its Start property is read
             // through automation and a negative value is raised to 0. Without one, the
             // selection's start is used only while the view is on the main document and the
             // clamped selection is in story 0. Otherwise, for example when the selection is
             // inside a header or text box, the saved mainSelection gives the position.
             if (!a.IsMissing(5) && a[5].vt() == com::VT_DISPATCH)
                 anchor = static_cast<uint32_t>(
                     std::max(0, com::GetProperty(a[5].dispatch(), u"Start").ToI4()));
             else
                 anchor = d.seekView == kSeekMainDocument && d.clamp(d.selection).story == 0
                              ? d.clamp(d.selection).start
                              : d.clamp(d.mainSelection).start;
             // Left, Top, Width and Height are read as doubles from arguments 1 to 4. addTextBox
             // returns the new shape's index in the document's shape list, which is not its
             // position among the main story's anchors.
             const uint32_t shape =
                 d.content.addTextBox(anchor, a.R8(1), a.R8(2), a.R8(3), a.R8(4));
             const auto& anchors = d.content.doc().main().shapes;
             uint32_t index = 0;
             // The anchor that refers to the new shape is looked up so the returned Shapes item is
             // indexed by anchor. The last match wins, and index stays 0 if no anchor refers to
             // the shape.
             for (uint32_t i = 0; i < anchors.size(); ++i)
                 if (anchors[i].shape == shape) index = i;
             r = DispatchOf(new ItemObject(self.doc_, CollectionKind::Shapes, index));
             return S_OK;
         },
         {u"Orientation", u"Left", u"Top", u"Width", u"Height", u"Anchor"}, 5},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------
// Items

HRESULT ItemObject::GetIDsOfNames(std::u16string_view name, DISPID* id) {
    // Same lookup as the collection, grouped by the item's kind, so an item answers only its own
    // kind's members; Author resolves to 401 on a comment item and to 501 on a revision item.
    return findMember<ItemObject>(name, id, groupOf(kind_));
}

namespace {

// The item as it is now; Word's error when an edit or an undo took it away.
template <class T> const T& itemOf(const std::vector<T>& list, uint32_t index) {
    // Items hold a bare index, so each member checks it again. When the list has shrunk below the
    // index, the call raises kErrNoSuchMember instead of reading past the end.
    if (index >= list.size()) RaiseWordError(kErrNoSuchMember);
    return list[index];
}

} // namespace

std::span<const DispatchMember<ItemObject>> ItemObject::Members() {
    using Self = ItemObject;
// A comma expression: checkOpen runs first and the macro yields the main story, so every member
// below checks that the document is open before reading. Some members use it only for that check
// and discard the story.
#define CORVANE_MAIN(self) (self.doc_->checkOpen(), self.doc_->content.doc().main())
    static const DispatchMember<Self> members[] = {
        // Hyperlinks.
        {101, u"Address", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).hyperlinks, self.index_).address;
             return S_OK;
         }},
        {102, u"SubAddress", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).hyperlinks, self.index_).subAddress;
             return S_OK;
         }},
        {103, u"Type", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).hyperlinks, self.index_).type;
             return S_OK;
         }},
        {104, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).hyperlinks, self.index_).range);
             return S_OK;
         }},
        {105, u"TextToDisplay", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Story& s = CORVANE_MAIN(self);
             const TextRange t = itemOf(s.hyperlinks, self.index_).range;
             // TextToDisplay reads the main story's text over the hyperlink's stored range
             // directly, without the clamp that Range applies.
             r = s.text.substr(t.start, t.end - t.start);
             return S_OK;
         }},
        {106, u"ScreenTip", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).hyperlinks, self.index_).screenTip;
             return S_OK;
         }},
        {107, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Hyperlink& h = itemOf(CORVANE_MAIN(self).hyperlinks, self.index_);
             // With a sub-address the name joins the two with '#', so address doc.htm and
             // sub-address top give doc.htm#top; without one it is just the address.
             r = h.subAddress.empty() ? h.address : h.address + u"#" + h.subAddress;
             return S_OK;
         }},
        // Bookmarks.
        {201, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).bookmarks, self.index_).name;
             return S_OK;
         }},
        {202, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).bookmarks, self.index_).range);
             return S_OK;
         }},
        {203, u"Start", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Start and End return the stored offsets cast to 32 bits, unclamped, whereas Range
             // goes through clamp.
             r = static_cast<int32_t>(itemOf(CORVANE_MAIN(self).bookmarks, self.index_).range.start);
             return S_OK;
         }},
        {204, u"End", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = static_cast<int32_t>(itemOf(CORVANE_MAIN(self).bookmarks, self.index_).range.end);
             return S_OK;
         }},
        // Tables of contents.
        {301, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_).range);
             return S_OK;
         }},
        {302, u"UpperHeadingLevel", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_).upperLevel;
             return S_OK;
         }},
        {303, u"LowerHeadingLevel", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_).lowerLevel;
             return S_OK;
         }},
        {304, u"IncludePageNumbers", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_).pageNumbers);
             return S_OK;
         }},
        {304, u"IncludePageNumbers", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             // The item is checked first, which also checks that the document is open, then
             // editability, and only then is the setting changed by index through the content.
             itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_);
             self.doc_->checkEditable(0);
             self.doc_->content.setTocPageNumbers(self.index_, a.Bool(0));
             return S_OK;
         }},
        {305, u"UseHyperlinks", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(itemOf(CORVANE_MAIN(self).tablesOfContents, self.index_).hyperlinks);
             return S_OK;
         }},
        // Comments.
        {401, u"Author", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // A comment anchor in the main story points, through its comment field, into the
             // document's comment list, which holds the author, initials, date and the comment's
             // own story. at() throws if that index is out of range.
             const CommentAnchor& c = itemOf(CORVANE_MAIN(self).comments, self.index_);
             r = self.doc_->content.doc().comments.at(c.comment).author;
             return S_OK;
         }},
        {402, u"Initial", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const CommentAnchor& c = itemOf(CORVANE_MAIN(self).comments, self.index_);
             r = self.doc_->content.doc().comments.at(c.comment).initials;
             return S_OK;
         }},
        {403, u"Date", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const CommentAnchor& c = itemOf(CORVANE_MAIN(self).comments, self.index_);
             r = dateOf(self.doc_->content.doc().comments.at(c.comment).date, "comment");
             return S_OK;
         }},
        {404, u"Scope", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Scope is the commented span of the main story; Range below is the comment's own
             // text story without its final mark.
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).comments, self.index_).scope);
             return S_OK;
         }},
        {405, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const CommentAnchor& c = itemOf(CORVANE_MAIN(self).comments, self.index_);
             r = wholeStory(self.doc_, self.doc_->content.doc().comments.at(c.comment).story);
             return S_OK;
         }},
        {406, u"Index", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Index checks the item first, so a removed comment raises kErrNoSuchMember. The
             // result is 1-based: raw index 0 gives 1.
             itemOf(CORVANE_MAIN(self).comments, self.index_);
             r = static_cast<int32_t>(self.index_ + 1);
             return S_OK;
         }},
        // Revisions.
        {501, u"Author", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).revisions, self.index_).author;
             return S_OK;
         }},
        {502, u"Date", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Revision dates follow the same NaN rule as comment dates.
             r = dateOf(itemOf(CORVANE_MAIN(self).revisions, self.index_).date, "revision");
             return S_OK;
         }},
        {503, u"Type", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).revisions, self.index_).type;
             return S_OK;
         }},
        {504, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).revisions, self.index_).range);
             return S_OK;
         }},
        {505, u"FormatDescription", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).revisions, self.index_).formatDescription;
             return S_OK;
         }},
        {506, u"Index", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             itemOf(CORVANE_MAIN(self).revisions, self.index_);
             r = static_cast<int32_t>(self.index_ + 1);
             return S_OK;
         }},
        // Footnotes and endnotes.
        {601, u"Reference", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Story& s = CORVANE_MAIN(self);
             const bool endnote = self.kind_ == CollectionKind::Endnotes;
             // index_ counts within the document's footnote or endnote list. The reference is the
             // first mark in the main story whose endnote flag matches the kind and whose note
             // equals that index, and the range covers just that one character.
             for (const NoteReference& ref : s.notes)
                 if (ref.endnote == endnote && ref.note == self.index_) {
                     r = rangeOf(self.doc_, 0, {ref.position, ref.position + 1});
                     return S_OK;
                 }
             // If no mark in the main story matches, the call raises kErrNoSuchMember.
             RaiseWordError(kErrNoSuchMember);
         }},
        {602, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Used only for its checkOpen; the notes themselves are on the document, chosen by
             // kind.
             CORVANE_MAIN(self);
             const WordDocument& doc = self.doc_->content.doc();
             const auto& notes = self.kind_ == CollectionKind::Endnotes ? doc.endnotes : doc.footnotes;
             r = wholeStory(self.doc_, itemOf(notes, self.index_).story);
             return S_OK;
         }},
        {603, u"Index", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Index returns the stored position plus one and reads nothing from the document.
             r = static_cast<int32_t>(self.index_ + 1);
             return S_OK;
         }},
        // Form fields.
        {801, u"Type", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).formFields, self.index_).type;
             return S_OK;
         }},
        {802, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).formFields, self.index_).name;
             return S_OK;
         }},
        {803, u"Result", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Story& s = CORVANE_MAIN(self);
             const FormField& f = itemOf(s.formFields, self.index_);
             // A check box reports "1" or "0", and a drop-down with entries reports the selected
             // entry's text (entries A, B, C with selected 1 give B). Anything else, including a
             // drop-down with no entries, reports the main-story text under the field's range.
             if (f.type == kFieldFormCheckBox)
                 r = f.checked ? u"1" : u"0";
             else if (f.type == kFieldFormDropDown && !f.entries.empty())
                 r = f.entries[static_cast<size_t>(f.selected)];
             else
                 r = s.text.substr(f.range.start, f.range.end - f.range.start);
             return S_OK;
         }},
        {804, u"Range", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = rangeOf(self.doc_, 0, itemOf(CORVANE_MAIN(self).formFields, self.index_).range);
             return S_OK;
         }},
        {805, u"HelpText", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).formFields, self.index_).helpText;
             return S_OK;
         }},
        {806, u"StatusText", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = itemOf(CORVANE_MAIN(self).formFields, self.index_).statusText;
             return S_OK;
         }},
        {807, u"Enabled", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(itemOf(CORVANE_MAIN(self).formFields, self.index_).enabled);
             return S_OK;
         }},
        {808, u"CheckBox", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             itemOf(CORVANE_MAIN(self).formFields, self.index_);
             // The CheckBox, DropDown and TextInput parts all carry the form field's index,
             // whatever the field's type; each part's Valid member tells whether the field is of
             // that type.
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::CheckBox, self.index_));
             return S_OK;
         }},
        {809, u"DropDown", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             itemOf(CORVANE_MAIN(self).formFields, self.index_);
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::DropDown, self.index_));
             return S_OK;
         }},
        {810, u"TextInput", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             itemOf(CORVANE_MAIN(self).formFields, self.index_);
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::TextInput, self.index_));
             return S_OK;
         }},
        // Shapes.
        {901, u"Fill", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Fill, Line and TextFrame get the anchor's shape index into the document's shape
             // list, not the anchor index. PartObject's index_ therefore names a form field for
             // field parts but a document shape for these.
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::Fill, s.shape));
             return S_OK;
         }},
        {902, u"Line", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::Line, s.shape));
             return S_OK;
         }},
        {903, u"Select", kCall, 1,
         [](Self& self, DispatchArgs&, Variant&) {
             const ShapeAnchor& anchor = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             OpenDocument& d = *self.doc_;
             const Shape& shape = d.content.doc().shapes.at(anchor.shape);
             // While the view is on the main document, the current selection is saved as
             // mainSelection before it moves, so the main-story position is kept; AddTextbox reads
             // that saved position when the selection is elsewhere.
             if (d.seekView == kSeekMainDocument) d.mainSelection = d.clamp(d.selection);
             // A text box is selected for typing into it.
             d.selection = shape.story >= 0 ? TextSpan{static_cast<uint32_t>(shape.story), 0, 0}
                                            : TextSpan{0, anchor.position, anchor.position};
             // The new selection is collapsed, either at the start of the text box's story or at
             // the anchor's position in the main story, and startActive is cleared.
             d.startActive = false;
             return S_OK;
         },
         {u"Replace"}, 0},
        {904, u"TextFrame", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = DispatchOf(new PartObject(self.doc_, PartObject::Part::TextFrame, s.shape));
             return S_OK;
         }},
        {905, u"Left", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Left, Top, Width and Height read the document-level shape through the anchor; at()
             // throws for a shape index past the list.
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = self.doc_->content.doc().shapes.at(s.shape).left;
             return S_OK;
         }},
        {906, u"Top", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = self.doc_->content.doc().shapes.at(s.shape).top;
             return S_OK;
         }},
        {907, u"Width", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = self.doc_->content.doc().shapes.at(s.shape).width;
             return S_OK;
         }},
        {908, u"Height", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = self.doc_->content.doc().shapes.at(s.shape).height;
             return S_OK;
         }},
        {909, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             r = self.doc_->content.doc().shapes.at(s.shape).name;
             return S_OK;
         }},
        {910, u"Type", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const ShapeAnchor& s = itemOf(CORVANE_MAIN(self).shapes, self.index_);
             // MsoShapeType: 17 text box, 13 picture, 1 an autoshape.
             switch (self.doc_->content.doc().shapes.at(s.shape).kind) {
             case Shape::Kind::TextBox: r = 17; break;
             case Shape::Kind::Picture: r = 13; break;
             default: r = 1; break;
             }
             return S_OK;
         }},
    };
#undef CORVANE_MAIN
    return members;
}

// ---------------------------------------------------------------------------------------------
// Parts

HRESULT PartObject::GetIDsOfNames(std::u16string_view name, DISPID* id) {
    // Parts have no kind, so the group is the Part value plus one: CheckBox (0) answers 1xx names
    // and TextFrame (7) answers 8xx, matching the headings in the table below. Valid, for
    // instance, resolves to 105, 204 or 302 depending on the part.
    return findMember<PartObject>(name, id, static_cast<int>(part_) + 1);
}

std::span<const DispatchMember<PartObject>> PartObject::Members() {
    using Self = PartObject;
    using Part = PartObject::Part;
// Field parts check their form field index against the main story on each call, after checkOpen.
#define CORVANE_FIELD(self)                                                                        \
    (self.doc_->checkOpen(), itemOf(self.doc_->content.doc().main().formFields, self.index_))
// Shape parts index the document's shape list directly, because Fill, Line and TextFrame were
// created with the shape index.
#define CORVANE_SHAPE(self) (self.doc_->checkOpen(), itemOf(self.doc_->content.doc().shapes, self.index_))
    // Pins the first and last Part values that the plus-one grouping in GetIDsOfNames relies on.
    static_assert(static_cast<int>(Part::CheckBox) == 0 && static_cast<int>(Part::TextFrame) == 7);
    static const DispatchMember<Self> members[] = {
        // CheckBox (1xx).
        {101, u"Value", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_FIELD(self).checked);
             return S_OK;
         }},
        {101, u"Value", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             CORVANE_FIELD(self);
             // The open state and field index are checked before the new state is passed to the
             // content by field index.
             self.doc_->content.setCheckBox(self.index_, a.Bool(0));
             return S_OK;
         }},
        {102, u"Default", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_FIELD(self).checkedByDefault);
             return S_OK;
         }},
        {103, u"Size", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const FormField& f = CORVANE_FIELD(self);
             // An explicit size above zero is returned as is. Otherwise the size comes from the
             // character format at the field's first character, found through the main story's
             // per-character format index into charFormats. AutoSize below reports this second
             // case.
             r = f.checkBoxSize > 0 ? f.checkBoxSize
                                    : self.doc_->content.doc().charFormats[self.doc_->content.doc().main().formats[f.range.start]].size;
             return S_OK;
         }},
        {104, u"AutoSize", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_FIELD(self).checkBoxSize <= 0);
             return S_OK;
         }},
        {105, u"Valid", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Valid compares the field's actual type, so a CheckBox part taken from a text input
             // field answers false here while Value still reads the field's checked flag.
             r = Variant::Bool(CORVANE_FIELD(self).type == kFieldFormCheckBox);
             return S_OK;
         }},
        // DropDown (2xx).
        {201, u"Value", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const FormField& f = CORVANE_FIELD(self);
             // Value and Default are 1-based, with 0 meaning the list is empty; selected 2 gives
             // 3.
             r = f.entries.empty() ? 0 : f.selected + 1;
             return S_OK;
         }},
        {202, u"Default", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const FormField& f = CORVANE_FIELD(self);
             r = f.entries.empty() ? 0 : f.defaultIndex + 1;
             return S_OK;
         }},
        {203, u"ListEntries", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             CORVANE_FIELD(self);
             // The ListEntries part carries the same form field index and reads the entries on
             // each call, so it reflects later edits.
             r = DispatchOf(new PartObject(self.doc_, Part::ListEntries, self.index_));
             return S_OK;
         }},
        {204, u"Valid", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_FIELD(self).type == kFieldFormDropDown);
             return S_OK;
         }},
        // TextInput (3xx).
        {301, u"Default", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = CORVANE_FIELD(self).defaultText;
             return S_OK;
         }},
        {302, u"Valid", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_FIELD(self).type == kFieldFormTextInput);
             return S_OK;
         }},
        // ListEntries (4xx).
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             // Item has DISPID 0, below 100, so every part resolves the name, but only ListEntries
             // accepts the call; the others return DISP_E_MEMBERNOTFOUND.
             if (self.part_ != Part::ListEntries) return com::DISP_E_MEMBERNOTFOUND;
             const FormField& f = CORVANE_FIELD(self);
             const int32_t i = a.I4(0);
             // The number is 1-based against the current entries; zero, negatives or numbers past
             // the end raise kErrNoSuchMember.
             if (i < 1 || static_cast<size_t>(i) > f.entries.size()) RaiseWordError(kErrNoSuchMember);
             // The entry keeps both the field index and the 0-based entry index, and each is
             // checked again on access.
             r = DispatchOf(new PartObject(self.doc_, Part::ListEntry, self.index_,
                                           static_cast<uint32_t>(i - 1)));
             return S_OK;
         }},
        {401, u"Count", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = static_cast<int32_t>(CORVANE_FIELD(self).entries.size());
             return S_OK;
         }},
        // ListEntry (5xx).
        {501, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Both the field and the entry are checked again, so an entry removed from the list
             // raises kErrNoSuchMember.
             r = itemOf(CORVANE_FIELD(self).entries, self.entry_);
             return S_OK;
         }},
        {502, u"Index", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             itemOf(CORVANE_FIELD(self).entries, self.entry_);
             r = static_cast<int32_t>(self.entry_ + 1);
             return S_OK;
         }},
        // Fill (6xx) and Line (7xx).
        {601, u"Visible", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_SHAPE(self).fillVisible);
             return S_OK;
         }},
        {601, u"Visible", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             CORVANE_SHAPE(self);
             // The setter changes the document's shape, by its index, through the content; the
             // line setter below does the same for the outline.
             self.doc_->content.setShapeFillVisible(self.index_, a.Bool(0));
             return S_OK;
         }},
        {701, u"Visible", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(CORVANE_SHAPE(self).lineVisible);
             return S_OK;
         }},
        {701, u"Visible", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             CORVANE_SHAPE(self);
             self.doc_->content.setShapeLineVisible(self.index_, a.Bool(0));
             return S_OK;
         }},
        // TextFrame (8xx).
        {801, u"TextRange", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Shape& s = CORVANE_SHAPE(self);
             // A shape with a negative story holds no text, and TextRange raises kErrLocked with
             // this message instead of returning an empty range.
             if (s.story < 0) RaiseWordError(kErrLocked, "the shape holds no text");
             r = wholeStory(self.doc_, static_cast<uint32_t>(s.story));
             return S_OK;
         }},
        {802, u"HasText", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             const Shape& s = CORVANE_SHAPE(self);
             // A story holding only its final mark has size 1 and counts as empty: size 1 gives
             // false, size 3 gives true, and a shape with no story gives false.
             r = Variant::Bool(s.story >= 0 &&
                               self.doc_->content.doc().stories.at(static_cast<size_t>(s.story)).size() > 1);
             return S_OK;
         }},
    };
#undef CORVANE_FIELD
#undef CORVANE_SHAPE
    return members;
}

} // namespace corvane::office::word
