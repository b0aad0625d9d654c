#pragma once
// What Word's automation objects share: the open documents with their windows' selections and
// views, and the application's settings. The COM objects are thin views over this state.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/office/word/editing/EditableDocument.h"
#include "platform/com/RefCounted.h"

namespace corvane::office::word {

class WordApplication;
class WordDocumentObject;
struct PrintRequest;
class OpenDocument;

// How the host prints: the pages chosen by PrintOut, drawn, to the printer named.
using DocumentPrinter = std::function<void(OpenDocument& doc, const PrintRequest& request,
                                           const std::u16string& printer)>;

// A place in the document: a story and a span in it.
struct TextSpan {
    uint32_t story = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

// WdSeekView values the host knows.
inline constexpr int32_t kSeekMainDocument = 0;
inline constexpr int32_t kSeekCurrentPageHeader = 9;
inline constexpr int32_t kSeekCurrentPageFooter = 10;

class OpenDocument {
public:
    OpenDocument(EditableDocument content, std::filesystem::path path)
        : content(std::move(content)), path(std::move(path)) {}

    EditableDocument content;
    std::filesystem::path path;
    bool readOnly = false;
    bool hasPassword = false;
    bool closed = false;
    bool printPostScriptOverText = false;
    bool showHiddenBookmarks = false;

    // The selection of the document's window.
    TextSpan selection;
    bool startActive = false;
    int32_t seekView = kSeekMainDocument;
    TextSpan mainSelection; // where it was in the main text while a header or footer is shown

    // Throws Word's "Object has been deleted" once the document is closed.
    void checkOpen() const;
    // Keeps a span inside its story (stories may have shrunk or gone after an undo).
    TextSpan clamp(TextSpan span) const;
    // Throws Word's error for a change the document's protection does not allow.
    void checkEditable(uint32_t story) const;
};

struct WordOptions {
    bool printDraft = false;
    bool printReverse = false;
    bool mapPaperSize = true;
    int32_t commentsColor = -1; // wdByAuthor
    bool printHiddenText = false;
    bool updateFieldsAtPrint = false;
    bool printBackground = true;
};

class WordSession {
public:
    std::vector<com::ComPtr<WordDocumentObject>> documents; // in the order they were opened
    com::ComPtr<WordDocumentObject> active;
    WordOptions options;
    std::u16string activePrinter;
    bool screenUpdating = true;
    bool visible = false;
    std::u16string userName = u"corvane";
    DocumentPrinter printer;
    // The Application while it lives (it owns the session; documents must not own it back).
    WordApplication* application = nullptr;

    // The active document; Word's "no document is open" error when there is none.
    OpenDocument& activeDocument();
    com::ComPtr<WordDocumentObject> activeObject();
    void remove(WordDocumentObject* document);
};

} // namespace corvane::office::word
