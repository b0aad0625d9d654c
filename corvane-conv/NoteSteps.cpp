// Comments, revisions and footnotes: one note (text annotation) per item of each list.

#include "corvane-conv/PDFMetaConverter.h"
#include "platform/time/OleDate.h"

namespace corvane::conv {

namespace {

// The date as the note's modification time; a date outside the calendar sets none.
void setModified(pdf::CPDFAnnotation& note, double date) {
    platform::CalendarTime t;
    if (!platform::oleDateToCalendar(date, t)) return;
    pdf::SYSTEMTIME time;
    time.wYear = t.year;
    time.wMonth = t.month;
    time.wDayOfWeek = t.dayOfWeek;
    time.wDay = t.day;
    time.wHour = t.hour;
    time.wMinute = t.minute;
    time.wSecond = t.second;
    time.wMilliseconds = t.milliseconds;
    note.set_Modified(time);
}

} // namespace

void CPDFMetaConverter::AddComments() {
    AddNotes(reader_->GetComments(), NoteKind::Comment);
}
void CPDFMetaConverter::AddRevisions() {
    AddNotes(reader_->GetRevisions(), NoteKind::Revision);
}
void CPDFMetaConverter::AddFootnotes() {
    AddNotes(reader_->GetFootnotes(), NoteKind::Footnote);
}

void CPDFMetaConverter::AddNotes(const MetaNoteList& list, NoteKind kind) {
    const char16_t* icon = kind == NoteKind::Comment    ? u"Comment"
                           : kind == NoteKind::Revision ? u"Help"
                                                        : u"Note";
    const bool authored = kind != NoteKind::Footnote;
    for (const MetaNote& item : list.items) {
        if (Stopped()) return;
        pdf::CPDFPage* page = PageAt(item.location.pageNumber);
        if (!page) continue;
        auto* note = new (document_, nullptr) pdf::CPDFTextAnnotation(pdf::CRectF(0, 0, 0, 0));
        note->set_Name(icon);
        if (authored) note->set_Author(item.author);
        note->set_Contents(item.title);
        // Revisions carry their own colour per kind of change; the other lists one for all.
        note->set_Color(kind == NoteKind::Revision ? item.color : list.color);
        if (authored) setModified(*note, item.date);
        if (Stopped()) return; // the note made for this item stays out of the page
        note->set_Rect(Place(Placement(page), item.location));
        page->InsertAnnotation(note, nullptr);
    }
}

} // namespace corvane::conv
