/*
 * Exposes one open document to automation callers through a dispatch table. Its entries act on a
 * shared OpenDocument (document_) and reach the application's session only through a weak pointer.
 * Most members call checkOpen before touching content. Name, Path, FullName, HasPassword, ReadOnly
 * and PrintPostScriptOverText answer from stored fields without that check. Closing marks the
 * OpenDocument closed and asks the session to drop the object. PrintOut, ActiveWindow and
 * Application raise once the session can no longer be locked. Ranges, collections and the
 * properties object are created per call and share the same OpenDocument.
 */
#include <cmath>

#include "outside/office/common/BuiltInProperties.h"
#include "outside/office/word/automation/PrintOut.h"
#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/automation/WordMembers.h"
#include "outside/office/word/automation/WordObjects.h"
#include "outside/office/word/editing/ProtectionPassword.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

namespace {

// WdSaveOptions.
constexpr int32_t kSaveChanges = -1;

// The built-in properties: the package's, with the counts of the document as it is now (the
// page count after pagination).
std::vector<PropertyValue> propertiesOf(OpenDocument& d) {
    const WordDocument& doc = d.content.doc();
    std::vector<PropertyValue> list = builtInProperties(doc.properties, u"Microsoft Office Word");
    const std::u16string& text = doc.main().text;
    int32_t words = 0, chars = 0, withSpaces = 0, paragraphs = 0;
    bool inWord = false;
    for (char16_t c : text) {
        // A space, any control character below 32 and two further code points count as separators,
        // and a word is counted at each change from separator to non-separator. For "ab cd" that
        // gives 2 words, 4 characters and 5 with spaces.
        const bool space = c == u' ' || c < 32 || c == 0x2002 || c == 0xA0;
        if (c >= 32) ++withSpaces;
        if (!space) ++chars;
        if (!space && !inWord) ++words;
        inWord = !space;
        // Only paragraph marks in the main story are counted as paragraphs.
        if (c == kParagraphMark) ++paragraphs;
    }
    int32_t lines = 0;
    // Lines are laid-out lines of the main story (story 0) that have a positive lineOnPage.
    for (const LineBox& l : d.content.layout().lines)
        if (l.story == 0 && l.lineOnPage > 0) ++lines;
    // The page count comes from the content after pagination, not from the package's stored value.
    // Each count is set by name on the list builtInProperties produced.
    setProperty(list, u"Number of Pages", Variant(static_cast<int32_t>(d.content.pageCount())));
    setProperty(list, u"Number of Words", Variant(words));
    setProperty(list, u"Number of Characters", Variant(chars));
    setProperty(list, u"Number of Characters (with spaces)", Variant(withSpaces));
    setProperty(list, u"Number of Paragraphs", Variant(paragraphs));
    setProperty(list, u"Number of Lines", Variant(lines));
    // Security is 1 when hasPassword is set and 0 otherwise.
    setProperty(list, u"Security", Variant(static_cast<int32_t>(d.hasPassword ? 1 : 0)));
    return list;
}

} // namespace

// The session is held weakly, so a document object never keeps the session alive.
WordDocumentObject::WordDocumentObject(DocumentRef document, std::weak_ptr<WordSession> session)
    : document_(std::move(document)), session_(std::move(session)) {}

void WordDocumentObject::Close() {
    // A second Close is a no-op.
    if (document_->closed) return;
    document_->closed = true;
    // The extra reference keeps this object alive while the session removes it, in case that
    // removal drops the session's own reference to it.
    com::ComPtr<WordDocumentObject> keep(this);
    if (auto session = session_.lock()) session->remove(this);
}

std::span<const DispatchMember<WordDocumentObject>> WordDocumentObject::Members() {
    using Self = WordDocumentObject;
// Expands to a get that checks the document is open and returns a new collection of the given kind
// over the shared document.
#define CORVANE_COLLECTION(ID, NAME, KIND)                                                          \
    {ID, NAME, kGet, 0, [](Self& self, DispatchArgs&, Variant& r) {                                \
         self.document_->checkOpen();                                                               \
         r = DispatchOf(new CollectionObject(self.document_, CollectionKind::KIND));                \
         return S_OK;                                                                               \
     }}
    static const DispatchMember<Self> members[] = {
        {1, u"Name", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Name, Path and FullName are the file name, the parent folder and the whole stored
             // path, converted from the path's narrow string.
             r = platform::toUtf16(self.document_->path.filename().string());
             return S_OK;
         }},
        {2, u"Path", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = platform::toUtf16(self.document_->path.parent_path().string());
             return S_OK;
         }},
        {3, u"FullName", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = platform::toUtf16(self.document_->path.string());
             return S_OK;
         }},
        {4, u"Saved", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             r = Variant::Bool(self.document_->content.saved);
             return S_OK;
         }},
        {4, u"Saved", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.document_->checkOpen();
             // The caller may set the flag either way; Close with SaveChanges reads it.
             self.document_->content.saved = a.Bool(0);
             return S_OK;
         }},
        {5, u"BuiltInDocumentProperties", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             // The callback captures the DocumentRef rather than self. The properties object thus
             // holds the document itself, and propertiesOf runs on it whenever the callback is
             // called.
             DocumentRef doc = self.document_;
             r = Variant(makeDocumentProperties([doc] { return propertiesOf(*doc); }));
             return S_OK;
         }},
        CORVANE_COLLECTION(6, u"Hyperlinks", Hyperlinks),
        CORVANE_COLLECTION(7, u"Bookmarks", Bookmarks),
        CORVANE_COLLECTION(8, u"TablesOfContents", TablesOfContents),
        CORVANE_COLLECTION(9, u"Comments", Comments),
        CORVANE_COLLECTION(10, u"Revisions", Revisions),
        CORVANE_COLLECTION(11, u"Footnotes", Footnotes),
        CORVANE_COLLECTION(12, u"Endnotes", Endnotes),
        CORVANE_COLLECTION(13, u"FormFields", FormFields),
        CORVANE_COLLECTION(14, u"Shapes", Shapes),
        {15, u"ProtectionType", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             r = self.document_->content.doc().settings.protection;
             return S_OK;
         }},
        {16, u"Unprotect", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = *self.document_;
             d.checkOpen();
             const Settings& s = d.content.doc().settings;
             // An unprotected document succeeds without any password.
             if (s.protection == kNoProtection) return S_OK;
             // A password is demanded only when a protection hash is stored. A missing or empty
             // password, or one that does not match, then raises the protection-password error and
             // the protection stays.
             if (!s.protectionHash.empty()) {
                 const std::u16string password = a.IsMissing(0) ? std::u16string() : a.Str(0);
                 if (password.empty() || !protectionPasswordMatches(s, password))
                     RaiseWordError(kErrProtectionPassword);
             }
             d.content.removeProtection();
             return S_OK;
         },
         {u"Password"}, 0},
        {17, u"TrackRevisions", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             r = Variant::Bool(self.document_->content.doc().settings.trackRevisions);
             return S_OK;
         }},
        {17, u"TrackRevisions", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.document_->checkOpen();
             const bool on = a.Bool(0);
             // setTrackRevisions is called only when the value actually changes.
             if (on != self.document_->content.doc().settings.trackRevisions)
                 self.document_->content.setTrackRevisions(on);
             return S_OK;
         }},
        {18, u"HasPassword", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.document_->hasPassword);
             return S_OK;
         }},
        {19, u"WriteReserved", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             r = Variant::Bool(self.document_->content.doc().settings.writeReserved);
             return S_OK;
         }},
        {20, u"ReadOnly", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.document_->readOnly);
             return S_OK;
         }},
        {21, u"PrintPostScriptOverText", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.document_->printPostScriptOverText);
             return S_OK;
         }},
        {21, u"PrintPostScriptOverText", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.document_->printPostScriptOverText = a.Bool(0);
             return S_OK;
         }},
        {22, u"Undo", kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             self.document_->checkOpen();
             // Times defaults to 1; a zero or negative Times undoes nothing and returns false.
             const int32_t times = a.IsMissing(0) ? 1 : a.I4(0);
             bool any = false;
             for (int32_t i = 0; i < times; ++i) {
                 // Stops at the first undo that reports nothing left to undo.
                 if (!self.document_->content.undo()) break;
                 any = true;
             }
             // Undo can shorten the text, so the selection is clamped again when anything was
             // undone.
             if (any) self.document_->selection = self.document_->clamp(self.document_->selection);
             r = Variant::Bool(any);
             return S_OK;
         },
         {u"Times"}, 0},
        {23, u"UndoClear", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             self.document_->checkOpen();
             self.document_->content.clearUndo();
             return S_OK;
         }},
        {24, u"PrintOut", kCall, 19,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = *self.document_;
             d.checkOpen();
             // Printing needs the session for the printer callback, the active printer name and
             // the print options.
             auto session = self.session_.lock();
             if (!session) RaiseWordError(kErrCommandFailed, "the application has ended");
             PrintRequest request = readPrintOut(d, a, session->options);
             // A request with no pages succeeds without printing, even on a host with no printer.
             if (request.pages.empty()) return S_OK;
             if (!session->printer) RaiseWordError(kErrPrinter, "this host has no printer");
             session->printer(d, request, session->activePrinter);
             return S_OK;
         },
         std::vector<std::u16string_view>(kPrintOutParameters.begin(), kPrintOutParameters.end()),
         0},
        {25, u"Close", kCall, 3,
         [](Self& self, DispatchArgs& a, Variant&) {
             // Closing a closed document raises here, while the internal Close simply returns.
             if (self.document_->closed) RaiseWordError(kErrDeleted);
             const int32_t save = a.IsMissing(0) ? 0 : a.I4(0);
             // SaveChanges defaults to 0. Only the save-changes value with unsaved content raises;
             // any other value closes without saving.
             if (save == kSaveChanges && !self.document_->content.saved)
                 RaiseWordError(kErrCommandFailed, "this host does not save documents");
             self.Close();
             return S_OK;
         },
         {u"SaveChanges", u"OriginalFormat", u"RouteDocument"}, 0},
        {26, u"Activate", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             self.document_->checkOpen();
             if (auto session = self.session_.lock())
                 session->active = com::ComPtr<WordDocumentObject>(&self);
             return S_OK;
         }},
        {27, u"Select", kCall, 0,
         [](Self& self, DispatchArgs&, Variant&) {
             OpenDocument& d = *self.document_;
             d.checkOpen();
             // Select always moves back to the main document and selects all of story 0, final
             // paragraph mark included, with the end active.
             d.seekView = kSeekMainDocument;
             d.selection = TextSpan{0, 0, d.content.doc().main().size()};
             d.startActive = false;
             return S_OK;
         }},
        {28, u"Content", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             // Content spans the whole main story, from 0 to its size.
             r = DispatchOf(new RangeObject(self.document_,
                                            {0, 0, self.document_->content.doc().main().size()}));
             return S_OK;
         }},
        {29, u"Range", kCall, 2,
         [](Self& self, DispatchArgs& a, Variant& r) {
             OpenDocument& d = *self.document_;
             d.checkOpen();
             const uint32_t size = d.content.doc().main().size();
             // A missing Start is 0 and a missing End is the story size. Negative values raise, an
             // End below Start becomes Start, and the result is then clamped: Range(10, 4) asks
             // for 10..10.
             const int32_t start = a.IsMissing(0) ? 0 : a.I4(0);
             const int32_t end = a.IsMissing(1) ? static_cast<int32_t>(size) : a.I4(1);
             if (start < 0 || end < 0) RaiseWordError(kErrValueOutOfRange);
             r = DispatchOf(new RangeObject(self.document_,
                                            d.clamp({0, static_cast<uint32_t>(start),
                                                     static_cast<uint32_t>(std::max(start, end))})));
             return S_OK;
         },
         {u"Start", u"End"}, 0},
        {30, u"ActiveWindow", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.document_->checkOpen();
             auto session = self.session_.lock();
             if (!session) RaiseWordError(kErrCommandFailed, "the application has ended");
             r = DispatchOf(new WindowObject(session));
             return S_OK;
         }},
        {31, u"Application", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Application raises once the session is gone, or once the application's destructor
             // has cleared its back pointer.
             auto session = self.session_.lock();
             if (!session || !session->application)
                 RaiseWordError(kErrCommandFailed, "the application has ended");
             r = DispatchOf(session->application);
             return S_OK;
         }},
    };
#undef CORVANE_COLLECTION
    return members;
}

} // namespace corvane::office::word
