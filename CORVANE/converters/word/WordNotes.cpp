// The Word importer's notes: comments, tracked changes, footnotes and endnotes become notes of
// the PDF, each with its icon where the commented or changed text ends (or at the note's
// reference mark), in the colours Word and the service's preferences give them.

#include "CORVANE/converters/MetaValueForms.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/converters/word/WordAutomation.h"
#include "CORVANE/converters/word/WordColorIndex.h"
#include "CORVANE/converters/word/WordMetaImporter.h"
#include "CORVANE/converters/word/WordSelection.h"
#include "platform/time/OleDate.h"

#include <array>
#include <map>

namespace corvane::converters {

using namespace word;

namespace {

// A note's icon around its anchor point (x, y): a comment's or a change's icon starts 3 points
// left of it, a footnote's 8; all reach 3.5 points above the line's top and are 15 points square.
struct IconBox {
    double left, right;
};
constexpr IconBox kCommentIcon{-3, 12};
constexpr IconBox kFootnoteIcon{-8, 7};
constexpr double kIconTop = -3.5, kIconBottom = 11.5;
// A change whose icon would cover the one before it moves this far right.
constexpr double kRevisionShift = 8;

std::array<double, 4> IconRect(double x, double y, IconBox box) {
    return {x + box.left, y + kIconTop, x + box.right, y + kIconBottom};
}

void SetLocation(NoteView& note, int page, const std::array<double, 4>& rect) {
    note.Location().SetPageNumber(page);
    note.Location().SetRect(rect[0], rect[1], rect[2], rect[3]);
}

// The date of a comment or change; the current time when Word cannot tell it.
double DateOf(com::IDispatch* item) {
    try {
        return com::GetProperty(item, u"Date").ToR8();
    } catch (const std::exception&) {
        return platform::localNowOleDate();
    }
}

// The comments' colour: Word's comment colour index, or the service's default colour when Word
// colours them by author or cannot tell.
std::optional<uint32_t> CommentsColour(com::IDispatch* application) {
    int index = -1;
    try {
        index = com::GetProperty(ObjectProperty(application, u"Options").get(), u"CommentsColor").ToI4();
    } catch (const std::exception&) {
        index = -1;
    }
    if (index == -1) return ServicePreferences().Colour(u"GetDefColor");
    return ColorOfIndex(index);
}

std::u16string_view RevisionColourMethod(int type) {
    switch (type) {
    case wdRevisionInsert: return u"GetRevInsertColor";
    case wdRevisionDelete: return u"GetRevDeleteColor";
    case wdRevisionReplace: return u"GetRevReplaceColor";
    default: return u"GetRevFormatColor";
    }
}

} // namespace

std::optional<int> CWordMetaImporter::PrintedPageOf(com::IDispatch* range) const {
    return OutputPage(pageMap_, com::GetProperty(range, u"Information", {com::Variant(wdActiveEndPageNumber)}).ToI4());
}

CWordMetaImporter::PrintedPoint CWordMetaImporter::NoteAnchor(com::IDispatch* range, int page) {
    WordSelection selection(application_.get());
    selection.Select(range);
    selection.Collapse(wdCollapseEnd);
    selection.MoveLeftOverTrailingControls(com::GetProperty(range, u"Text").ToString());
    return {page, selection.X(), selection.Y()};
}

bool CWordMetaImporter::CollectComments() {
    const int choice = ProfileValue("Comments");
    if (choice != 3 && choice != 4) return true;
    NoteCollection& notes = metaJob_->Comments();
    if (const auto colour = CommentsColour(application_.get())) notes.SetColor(*colour);

    const auto comments = ObjectProperty(document_.get(), u"Comments");
    const int count = Count(comments.get());
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        const auto comment = Item(comments.get(), i);
        const auto scope = ObjectProperty(comment.get(), u"Scope");
        const std::optional<int> page = PrintedPageOf(scope.get());
        if (!page) continue;
        NoteView& note = notes.Add();
        note.SetAuthor(com::GetProperty(comment.get(), u"Author").ToString());
        note.SetDate(DateOf(comment.get()));
        const PrintedPoint at = NoteAnchor(scope.get(), *page);
        SetLocation(note, *page, IconRect(at.x, at.y, kCommentIcon));
        const auto text = ObjectProperty(comment.get(), u"Range");
        note.SetTitle(CleanText(com::GetProperty(text.get(), u"Text").ToString()));
    }
    return true;
}

bool CWordMetaImporter::CollectRevisions() {
    const int choice = ProfileValue("Comments");
    if (choice != 2 && choice != 4) return true;
    NoteCollection& notes = metaJob_->Revisions();
    std::map<std::u16string_view, uint32_t> colours; // asked once per kind of change
    std::array<double, 4> previous{0, 0, 0, 0};

    const auto revisions = ObjectProperty(document_.get(), u"Revisions");
    const int count = Count(revisions.get());
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        const auto revision = Item(revisions.get(), i);
        const auto range = ObjectProperty(revision.get(), u"Range");
        const std::optional<int> page = PrintedPageOf(range.get());
        if (!page) continue;
        NoteView& note = notes.Add();
        note.SetAuthor(com::GetProperty(revision.get(), u"Author").ToString());
        note.SetDate(DateOf(revision.get()));
        const PrintedPoint at = NoteAnchor(range.get(), *page);

        const std::u16string_view method = RevisionColourMethod(com::GetProperty(revision.get(), u"Type").ToI4());
        auto colour = colours.find(method);
        if (colour == colours.end())
            colour = colours.emplace(method, ServicePreferences().Colour(method)).first;
        note.SetColor(colour->second);

        // Changes at one spot: the second icon moves right so both can be clicked.
        std::array<double, 4> rect = IconRect(at.x, at.y, kCommentIcon);
        if (rect == previous) {
            rect[0] += kRevisionShift;
            rect[2] += kRevisionShift;
        }
        previous = rect;
        SetLocation(note, *page, rect);

        std::u16string title;
        try {
            title = CleanText(com::GetProperty(revision.get(), u"FormatDescription").ToString());
        } catch (const std::exception&) {
            title.clear();
        }
        if (title.empty()) title = CleanText(com::GetProperty(range.get(), u"Text").ToString());
        note.SetTitle(title);
    }
    return true;
}

bool CWordMetaImporter::CollectFootnotes() {
    const int choice = ProfileValue("Comments");
    if (choice != 1 && choice != 4) return true;
    NoteCollection& notes = metaJob_->Footnotes();
    notes.SetColor(ServicePreferences().Colour(u"GetFootnotesColor"));

    for (std::u16string_view kind : {u"Footnotes", u"Endnotes"}) {
        const auto collection = ObjectProperty(document_.get(), kind);
        const int count = Count(collection.get());
        for (int i = 1; i <= count; ++i) {
            if (!Tick()) return false;
            const auto footnote = Item(collection.get(), i);
            const auto reference = ObjectProperty(footnote.get(), u"Reference");
            const std::optional<int> page = PrintedPageOf(reference.get());
            if (!page) continue;
            NoteView& note = notes.Add();
            WordSelection selection(application_.get());
            selection.Select(reference.get());
            selection.SetStart(selection.End());
            SetLocation(note, *page, IconRect(selection.X(), selection.Y(), kFootnoteIcon));
            const auto text = ObjectProperty(footnote.get(), u"Range");
            note.SetTitle(CleanText(com::GetProperty(text.get(), u"Text").ToString()));
        }
    }
    return true;
}

} // namespace corvane::converters
