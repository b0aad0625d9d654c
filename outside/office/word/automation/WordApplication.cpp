// Application, Documents, Options and the active window's pane and view.

#include <algorithm>

#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/automation/WordMembers.h"
#include "outside/office/word/automation/WordObjects.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

namespace {

// Word's answer for a document given by a name: the file name or the full path.
bool namesDocument(const OpenDocument& d, const std::u16string& name) {
    // The document is identified by either its file name or its full stored path, compared through
    // NameEquals; both are converted from the path's narrow string to UTF-16 first.
    return com::detail::NameEquals(platform::toUtf16(d.path.filename().string()), name) ||
           com::detail::NameEquals(platform::toUtf16(d.path.string()), name);
}

} // namespace

// The session is created here and shared with each document object. The printer goes into the
// session so document objects can print through it. session->application is a plain back pointer,
// cleared by the destructor.
WordApplication::WordApplication(DocumentLoader loader, DocumentPrinter printer,
                                 std::function<bool(const std::u16string&)> printerExists)
    : session_(std::make_shared<WordSession>()), loader_(std::move(loader)),
      printerExists_(std::move(printerExists)) {
    session_->printer = std::move(printer);
    session_->application = this;
}

WordApplication::~WordApplication() {
    // Clearing the back pointer makes a document's Application member raise instead of returning a
    // destroyed object.
    session_->application = nullptr;
    // Documents outlive the application only as objects that answer with an error.
    for (const auto& d : session_->documents)
        d->document()->closed = true;
    // Dropping the list releases the session's references. A document object still held elsewhere
    // keeps its OpenDocument but reports itself closed.
    session_->documents.clear();
    session_->active = nullptr;
}

// Wraps a loaded document and gives it the session's current user name. It then appends it, so it
// is last in Documents, and makes it the active document.
com::ComPtr<WordDocumentObject> WordApplication::AddDocument(DocumentRef document) {
    com::ComPtr<WordDocumentObject> object(new WordDocumentObject(std::move(document), session_));
    object->document()->content.userName = session_->userName;
    session_->documents.push_back(object);
    session_->active = object;
    return object;
}

com::ComPtr<WordDocumentObject> WordApplication::OpenFile(const std::filesystem::path& file,
                                                          const std::u16string& password,
                                                          bool readOnly) {
    std::error_code ec;
    // The error_code overloads report failure without throwing. A missing path, a directory or any
    // failed check is answered with the file-not-found error.
    if (!std::filesystem::is_regular_file(file, ec)) RaiseWordError(kErrFileNotFound, file.string());
    // Normalised so that the same file given by a relative or differently spelled path matches the
    // stored path of an open document.
    const std::filesystem::path full = std::filesystem::weakly_canonical(file, ec);
    // A document that is open already is the one Open gives.
    for (const auto& d : session_->documents)
        if (d->document()->path == full) {
            // An already open document is only activated; the password and readOnly given to this
            // call are ignored for it.
            session_->active = d;
            return d;
        }
    if (!loader_) RaiseWordError(kErrCommandFailed, "this host opens no files");
    // The loader gets the normalised path and the password. Path and readOnly on what it returns
    // are then set here, overriding whatever the loader stored.
    DocumentRef doc = loader_(full, password);
    doc->path = full;
    doc->readOnly = readOnly;
    return AddDocument(std::move(doc));
}

std::span<const DispatchMember<WordApplication>> WordApplication::Members() {
    using Self = WordApplication;
    // A get and a put of one property share a dispatch id and differ only in kGet and kPut. The
    // table is built once and returned as a span on every call.
    static const DispatchMember<Self> members[] = {
        {1, u"Name", kGet, 0,
         [](Self&, DispatchArgs&, Variant& r) {
             // Name and Version answer fixed strings.
             r = u"Microsoft Word";
             return S_OK;
         }},
        {2, u"Version", kGet, 0,
         [](Self&, DispatchArgs&, Variant& r) {
             r = u"12.0";
             return S_OK;
         }},
        {3, u"ActivePrinter", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = self.session_->activePrinter;
             return S_OK;
         }},
        {3, u"ActivePrinter", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             // A printer name is accepted only when the host supplied a printerExists callback and
             // that callback confirms the name. Otherwise the printer error names the requested
             // printer and activePrinter keeps its value.
             const std::u16string name = a.Str(0);
             if (!self.printerExists_ || !self.printerExists_(name))
                 RaiseWordError(kErrPrinter, "no printer named \"" + platform::toUtf8(name) + "\"");
             self.session_->activePrinter = name;
             return S_OK;
         }},
        {4, u"Options", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Each get makes a new Options object over the same session, so changes made through
             // one are seen through any other.
             r = DispatchOf(new OptionsObject(self.session_));
             return S_OK;
         }},
        {5, u"ScreenUpdating", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.session_->screenUpdating);
             return S_OK;
         }},
        {5, u"ScreenUpdating", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             // Stored in the session for the matching get to return.
             self.session_->screenUpdating = a.Bool(0);
             return S_OK;
         }},
        {6, u"Visible", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = Variant::Bool(self.session_->visible);
             return S_OK;
         }},
        {6, u"Visible", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             self.session_->visible = a.Bool(0);
             return S_OK;
         }},
        {7, u"ScreenRefresh", kCall, 0,
         [](Self&, DispatchArgs&, Variant&) { return S_OK; }},
        {8, u"Documents", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // The collection object holds the application through a ComPtr and reads the
             // session's document list on each call. It therefore sees documents opened or closed
             // after it was made.
             r = DispatchOf(new DocumentsObject(com::ComPtr<WordApplication>(&self)));
             return S_OK;
         }},
        {9, u"ActiveDocument", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // The active document object itself is handed out, so calls on it act on the same
             // document the session tracks.
             r = DispatchOf(self.session_->activeObject().get());
             return S_OK;
         }},
        {10, u"Selection", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // The result is discarded: the call is made only for the checks activeDocument
             // performs on the session before a Selection is handed out.
             self.session_->activeDocument();
             r = DispatchOf(new SelectionObject(self.session_));
             return S_OK;
         }},
        {11, u"ActiveWindow", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             self.session_->activeDocument();
             r = DispatchOf(new WindowObject(self.session_));
             return S_OK;
         }},
        {12, u"UserName", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = self.session_->userName;
             return S_OK;
         }},
        {12, u"UserName", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             // The new name is copied into every open document's content; documents added later
             // get it from AddDocument.
             self.session_->userName = a.Str(0);
             for (const auto& d : self.session_->documents)
                 d->document()->content.userName = self.session_->userName;
             return S_OK;
         }},
        {13, u"Quit", kCall, 3,
         [](Self& self, DispatchArgs&, Variant&) {
             // Documents close without saving; the host has nothing else to end.
             while (!self.session_->documents.empty())
                 self.session_->documents.back()->Close();
             // Reached only once every Close has taken its document out of the session list. The
             // three parameters are accepted but not read.
             return S_OK;
         },
         {u"SaveChanges", u"OriginalFormat", u"RouteDocument"}, 0},
        {14, u"Application", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Application on the application is the same object.
             r = DispatchOf(&self);
             return S_OK;
         }},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------

std::span<const DispatchMember<DocumentsObject>> DocumentsObject::Members() {
    using Self = DocumentsObject;
    static const DispatchMember<Self> members[] = {
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, DispatchArgs& a, Variant& r) {
             // A string argument selects by name; any other argument is read as a 1-based index.
             // An unknown name or an index outside 1..Count raises no-such-member.
             const auto& docs = self.app_->session()->documents;
             if (a[0].vt() == com::VT_BSTR) {
                 for (const auto& d : docs)
                     if (namesDocument(*d->document(), a[0].bstr())) {
                         r = DispatchOf(d.get());
                         return S_OK;
                     }
                 RaiseWordError(kErrNoSuchMember);
             }
             const int32_t i = a.I4(0);
             if (i < 1 || static_cast<size_t>(i) > docs.size()) RaiseWordError(kErrNoSuchMember);
             // Index 1 is docs[0], the earliest added document still in the list.
             r = DispatchOf(docs[static_cast<size_t>(i - 1)].get());
             return S_OK;
         }},
        {1, u"Count", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = static_cast<int32_t>(self.app_->session()->documents.size());
             return S_OK;
         }},
        {2, u"Open", kCall, 16,
         [](Self& self, DispatchArgs& a, Variant& r) {
             const std::u16string file = a.Str(0);
             // Only FileName (0), ReadOnly (2) and PasswordDocument (4) are read. A missing
             // password is empty and a missing ReadOnly means read-write.
             const std::u16string password = a.IsMissing(4) ? std::u16string() : a.Str(4);
             const bool readOnly = !a.IsMissing(2) && a.Bool(2);
             // The file name goes through UTF-8 into a filesystem path before OpenFile normalises
             // it.
             r = DispatchOf(self.app_->OpenFile(platform::toUtf8(file), password, readOnly).get());
             return S_OK;
         },
         {u"FileName", u"ConfirmConversions", u"ReadOnly", u"AddToRecentFiles",
          u"PasswordDocument", u"PasswordTemplate", u"Revert", u"WritePasswordDocument",
          u"WritePasswordTemplate", u"Format", u"Encoding", u"Visible", u"OpenAndRepair",
          u"DocumentDirection", u"NoEncodingDialog", u"XMLTransform"},
         1},
        {3, u"Close", kCall, 3,
         [](Self& self, DispatchArgs&, Variant&) {
             auto& docs = self.app_->session()->documents;
             // Closes from the back of the list until it is empty, relying on each Close to remove
             // its document; nothing is saved.
             while (!docs.empty())
                 docs.back()->Close();
             return S_OK;
         },
         {u"SaveChanges", u"OriginalFormat", u"RouteDocument"}, 0},
    };
    return members;
}

// ---------------------------------------------------------------------------------------------

std::span<const DispatchMember<OptionsObject>> OptionsObject::Members() {
    using Self = OptionsObject;
// Expands to a get and a put entry under one id, both reading or writing a bool field of the
// session's options.
#define CORVANE_OPTION_FLAG(ID, NAME, FIELD)                                                        \
    {ID, NAME, kGet, 0,                                                                             \
     [](Self& self, DispatchArgs&, Variant& r) {                                                    \
         r = Variant::Bool(self.session_->options.FIELD);                                           \
         return S_OK;                                                                               \
     }},                                                                                            \
    {ID, NAME, kPut, 1, [](Self& self, DispatchArgs& a, Variant&) {                                \
         self.session_->options.FIELD = a.Bool(0);                                                  \
         return S_OK;                                                                               \
     }}
    static const DispatchMember<Self> members[] = {
        CORVANE_OPTION_FLAG(1, u"PrintDraft", printDraft),
        CORVANE_OPTION_FLAG(2, u"PrintReverse", printReverse),
        CORVANE_OPTION_FLAG(3, u"MapPaperSize", mapPaperSize),
        CORVANE_OPTION_FLAG(4, u"PrintHiddenText", printHiddenText),
        CORVANE_OPTION_FLAG(5, u"UpdateFieldsAtPrint", updateFieldsAtPrint),
        CORVANE_OPTION_FLAG(6, u"PrintBackground", printBackground),
        {7, u"CommentsColor", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = self.session_->options.commentsColor;
             return S_OK;
         }},
        {7, u"CommentsColor", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             const int32_t v = a.I4(0);
             // wdByAuthor (-1), wdAuto (0) and the colour indexes 1 to 16.
             if (v < -1 || v > 16) RaiseWordError(kErrValueOutOfRange);
             // Out-of-range values raise before the stored colour changes.
             self.session_->options.commentsColor = v;
             return S_OK;
         }},
    };
#undef CORVANE_OPTION_FLAG
    return members;
}

// ---------------------------------------------------------------------------------------------

std::span<const DispatchMember<WindowObject>> WindowObject::Members() {
    using Self = WindowObject;
    static const DispatchMember<Self> members[] = {
        {1, u"ActivePane", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Window, pane and view objects are created fresh on each get and hold only the
             // session. So every one of them acts on the same active document and selection.
             r = DispatchOf(new PaneObject(self.session_));
             return S_OK;
         }},
        {2, u"View", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = DispatchOf(new ViewObject(self.session_));
             return S_OK;
         }},
        {3, u"Selection", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = DispatchOf(new SelectionObject(self.session_));
             return S_OK;
         }},
    };
    return members;
}

std::span<const DispatchMember<PaneObject>> PaneObject::Members() {
    using Self = PaneObject;
    static const DispatchMember<Self> members[] = {
        {1, u"View", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = DispatchOf(new ViewObject(self.session_));
             return S_OK;
         }},
        {2, u"Selection", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             r = DispatchOf(new SelectionObject(self.session_));
             return S_OK;
         }},
    };
    return members;
}

std::span<const DispatchMember<ViewObject>> ViewObject::Members() {
    using Self = ViewObject;
    static const DispatchMember<Self> members[] = {
        {1, u"SeekView", kGet, 0,
         [](Self& self, DispatchArgs&, Variant& r) {
             // Read from the active document, so each document keeps its own SeekView.
             r = self.session_->activeDocument().seekView;
             return S_OK;
         }},
        {1, u"SeekView", kPut, 1,
         [](Self& self, DispatchArgs& a, Variant&) {
             OpenDocument& d = self.session_->activeDocument();
             const int32_t view = a.I4(0);
             // Only the main document, current page header and current page footer are accepted.
             if (view != kSeekMainDocument && view != kSeekCurrentPageHeader &&
                 view != kSeekCurrentPageFooter)
                 RaiseWordError(kErrBadParameter, "SeekView " + std::to_string(view));
             // Setting the current view again leaves the selection alone.
             if (view == d.seekView) return S_OK;
             // The main selection is saved only when leaving the main document. Going from header
             // straight to footer therefore keeps the main-document position saved first.
             if (d.seekView == kSeekMainDocument) d.mainSelection = d.clamp(d.selection);
             // startActive is reset whichever way the view changes, since the selection is
             // replaced below.
             d.startActive = false;
             d.seekView = view;
             if (view == kSeekMainDocument) {
                 // Returning restores the saved selection, clamped in case the main story changed
                 // meanwhile.
                 d.selection = d.clamp(d.mainSelection);
                 return S_OK;
             }
             // The header or footer printed on the page where the main selection is.
             const DocumentLayout& layout = d.content.layout();
             // Story 0 is located at the saved selection's start; when that position is on no
             // page, page 0 is used.
             const Location at = layout.locate(0, d.clamp(d.mainSelection).start);
             const size_t page = at.page >= 0 ? static_cast<size_t>(at.page) : 0;
             int32_t story = -1;
             // A scratch story is asked for when there are no pages, or when the page has no
             // header or footer of that kind (story < 0).
             if (page < layout.pages.size())
                 story = view == kSeekCurrentPageHeader ? layout.pages[page].headerStory
                                                        : layout.pages[page].footerStory;
             // A page without one gets an empty one to type into, printed nowhere.
             if (story < 0)
                 story = static_cast<int32_t>(d.content.scratchStory(
                     view == kSeekCurrentPageHeader ? StoryType::PrimaryHeader
                                                    : StoryType::PrimaryFooter));
             // The selection becomes an insertion point at the start of the chosen story.
             d.selection = TextSpan{static_cast<uint32_t>(story), 0, 0};
             return S_OK;
         }},
        {2, u"Type", kGet, 0,
         [](Self&, DispatchArgs&, Variant& r) {
             r = 3; // wdPrintView
             return S_OK;
         }},
    };
    return members;
}

} // namespace corvane::office::word
