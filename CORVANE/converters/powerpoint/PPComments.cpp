// The slides' comments as notes: PowerPoint's own comments (version 10 and later) and the
// comment shapes of earlier versions, whose text begins with the author and a colon. Comments
// are kept off the printed slides while the presentation prints.

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/MetaValueForms.h"
#include "CORVANE/converters/OfficeDates.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/converters/powerpoint/PPMetaImporter.h"

namespace corvane::converters {

namespace {

// The shape type of the comment shapes picked out in the second walk.
constexpr int msoComment = 4;

// Puts a small note box around the comment's anchor: a comment at (100, 50) gets the rectangle 97,
// 47 to 112, 61.
void Place(NoteView& note, int page, double left, double top) {
    note.Location().SetPageNumber(page);
    note.Location().SetRect(left - 3, top - 3, left + 12, top + 11);
}

} // namespace

bool CPPMetaImporter::CollectComments() {
    // Any profile value other than 1 skips the comments and still counts as success.
    if (ProfileValue("Comments") != 1) return true;
    auto& container = metaJob_->Comments();
    container.SetColor(ServicePreferences().Colour(u"GetDefColor"));
    // Decides which display switch is turned off here and which one Restore puts back.
    commentsOnPrintOptions_ = ApplicationVersion(application_.get()) >= 10;
    const auto slides = HeldProperty(document_.get(), u"Slides");
    if (commentsOnPrintOptions_) {
        const auto printOptions = HeldProperty(document_.get(), u"PrintOptions");
        // Saved before the change, so Restore writes it back even when a cancel returns early
        // below.
        savedCommentDisplay_ = com::GetProperty(printOptions.get(), u"PrintComments");
        com::PutProperty(printOptions.get(), u"PrintComments", com::Variant(0));
        for (int i = 1; i <= slideCount_; ++i) {
            if (!Tick()) return false;
            // Slides that are not printed get no notes.
            const auto page = OutputPage(pageMap_, i);
            if (!page) continue;
            const auto comments = HeldProperty(CollectionItem(slides.get(), i).get(), u"Comments");
            const int count = CollectionCount(comments.get());
            for (int j = 1; j <= count; ++j) {
                const auto comment = CollectionItem(comments.get(), j);
                NoteView& note = container.Add();
                note.SetAuthor(com::GetProperty(comment.get(), u"Author").ToString());
                note.SetTitle(CleanText(com::GetProperty(comment.get(), u"Text").ToString()));
                note.SetDate(com::GetProperty(comment.get(), u"DateTime").ToR8());
                Place(note, *page, com::GetProperty(comment.get(), u"Left").ToR8(),
                      com::GetProperty(comment.get(), u"Top").ToR8());
            }
        }
    } else {
        // The switch used by versions before 10; it is saved first for Restore, just as
        // PrintComments is.
        savedCommentDisplay_ = com::GetProperty(document_.get(), u"DisplayComments");
        com::PutProperty(document_.get(), u"DisplayComments", com::Variant(0));
    }

    // Comment shapes get one shared date, read once before the walk.
    const double date = LastSaveTimeOrNow(document_.get());
    // This shape walk runs for every version, after the Comments collection walk on version 10 and
    // later.
    for (int i = 1; i <= slideCount_; ++i) {
        if (!Tick()) return false;
        const auto page = OutputPage(pageMap_, i);
        if (!page) continue;
        const auto shapes = HeldProperty(CollectionItem(slides.get(), i).get(), u"Shapes");
        const int count = CollectionCount(shapes.get());
        for (int j = 1; j <= count; ++j) {
            const auto shape = CollectionItem(shapes.get(), j);
            if (com::GetProperty(shape.get(), u"Type").ToI4() != msoComment) continue;
            const auto frame = HeldProperty(shape.get(), u"TextFrame");
            const auto characters = HeldObject(com::CallMethod(HeldProperty(frame.get(), u"TextRange").get(), u"Characters"));
            const std::u16string text = CleanText(com::GetProperty(characters.get(), u"Text").ToString());
            // Split at the first colon: "Reviewer: see here" gives author "Reviewer" and title "
            // see here". Without a colon the author is empty and the whole text is the title.
            const size_t colon = text.find(u':');
            NoteView& note = container.Add();
            note.SetAuthor(colon == std::u16string::npos ? std::u16string() : text.substr(0, colon));
            note.SetTitle(colon == std::u16string::npos ? text : text.substr(colon + 1));
            note.SetDate(date);
            Place(note, *page, com::GetProperty(shape.get(), u"Left").ToR8(), com::GetProperty(shape.get(), u"Top").ToR8());
        }
    }
    return true;
}

} // namespace corvane::converters
