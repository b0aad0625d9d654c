// The worksheet's cell comments as notes at the commented cells' top-right corners.

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/MetaValueForms.h"
#include "CORVANE/converters/OfficeDates.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/converters/excel/ExcelMetaImporter.h"

#include <algorithm>

namespace corvane::converters {

namespace {

// Excel shows a comment's author as its first line, "Author:" and a line break: the note carries
// the author apart, so that prefix and the character after it go.
std::u16string WithoutAuthorPrefix(std::u16string text, const std::u16string& author) {
    const std::u16string prefix = author + u":";
    if (!author.empty() && text.starts_with(prefix))
        text.erase(0, std::min(text.size(), prefix.size() + 1));
    return text;
}

} // namespace

double CExcelMetaImporter::CommentDate() {
    return LastSaveTimeOrNow(document_.get());
}

bool CExcelMetaImporter::CollectComments() {
    if (mode_ != Mode::Worksheet || !pageModel_.Built() || ProfileValue("Comments") != 1) return true;
    auto& container = metaJob_->Comments();
    container.SetColor(ServicePreferences().Colour(u"GetDefColor"));
    const auto comments = HeldProperty(worksheet_.get(), u"Comments");
    const int count = CollectionCount(comments.get());
    const double date = CommentDate();
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        const auto comment = CollectionItem(comments.get(), i);
        const auto cell = HeldProperty(comment.get(), u"Parent");
        const double x = com::GetProperty(cell.get(), u"Left").ToR8() + com::GetProperty(cell.get(), u"Width").ToR8() - 0.1;
        const double y = com::GetProperty(cell.get(), u"Top").ToR8() + 0.1;
        const auto point = pageModel_.MapPoint(x, y);
        if (!point) continue;
        const std::u16string author = com::GetProperty(comment.get(), u"Author").ToString();
        const std::u16string text = com::CallMethod(comment.get(), u"Text").ToString();
        NoteView& note = container.Add();
        note.Location().SetPageNumber(point->page);
        note.Location().SetRect(point->x - 3, point->y - 3, point->x + 12, point->y + 11);
        note.SetAuthor(author);
        note.SetDate(date);
        note.SetTitle(CleanText(WithoutAuthorPrefix(text, author)));
    }
    return true;
}

} // namespace corvane::converters
