/*
 * Holds the checks Word's automation objects share. A closed document raises Word's deleted-object
 * error, spans are clamped into their story, and the session finds or drops the active document.
 */
#include "outside/office/word/automation/WordSession.h"

#include <algorithm>

#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/automation/WordObjects.h"

namespace corvane::office::word {

void OpenDocument::checkOpen() const {
    if (closed) RaiseWordError(kErrDeleted);
}

// Example: in a 10-character story, span 4..20 becomes 4..10 and span 12..3 becomes 10..10. A
// story index past the end falls back to story 0.
TextSpan OpenDocument::clamp(TextSpan span) const {
    const auto& stories = content.doc().stories;
    if (span.story >= stories.size()) span = TextSpan{};
    const uint32_t size = stories[span.story].size();
    span.start = std::min(span.start, size);
    span.end = std::clamp(span.end, span.start, size);
    return span;
}

void OpenDocument::checkEditable(uint32_t story) const {
    checkOpen();
    if (story == 0 && !content.editable()) RaiseWordError(kErrLocked);
}

OpenDocument& WordSession::activeDocument() {
    if (!active) RaiseWordError(kErrNoDocument);
    return *active->document();
}

com::ComPtr<WordDocumentObject> WordSession::activeObject() {
    if (!active) RaiseWordError(kErrNoDocument);
    return active;
}

void WordSession::remove(WordDocumentObject* document) {
    std::erase_if(documents, [&](const com::ComPtr<WordDocumentObject>& d) {
        return d.get() == document;
    });
    // Removing the active document makes the last one left active, or none.
    if (active.get() == document) active = documents.empty() ? nullptr : documents.back();
}

} // namespace corvane::office::word
