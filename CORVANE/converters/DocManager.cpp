/*
 * Base of the per-application document managers: it either adopts the application's active
 * document or opens a file through the application's document collection. openedHere_ records
 * whether the manager must close that document. Subclasses supply the names, Open, the
 * wrong-password code and AfterOpen, which OpenDocument calls in that order before telling the
 * listeners. A document opened here is closed when another replaces it or the manager is
 * destroyed.
 */
#include "CORVANE/converters/DocManager.h"

#include "CORVANE/converters/OutputNaming.h"
#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"

#include <filesystem>

namespace corvane::converters {

namespace {

// A password no document is expected to have: a protected file then fails at once instead of
// making the application prompt.
constexpr char16_t kDummyPassword[] = u"\x01";

} // namespace

DocManager::DocManager(const ConversionContext& context) : application_(context.Application()) {}

DocManager::~DocManager() {
    CloseOpenedHere();
}

void DocManager::CloseOpenedHere() {
    if (!openedHere_ || !document_) return;
    try {
        com::CallMethod(document_.get(), u"Close", {com::Variant(0)});
    } catch (const std::exception&) {
        // The host may have closed it already; nothing more can be done here.
    }
    // The flag is cleared even when Close failed, so a later replacement or the destructor does
    // not try again.
    openedHere_ = false;
}

void DocManager::SetDocument(com::ComPtr<com::IDispatch> document) {
    // Setting the same document again only re-marks it as opened here; a different one first
    // closes the old one when it was opened here.
    if (document.get() != document_.get()) CloseOpenedHere();
    document_ = std::move(document);
    openedHere_ = true;
}

bool DocManager::FileExists(const std::u16string& path) {
    std::error_code error;
    // The error_code overload makes a failed lookup read as false instead of throwing.
    return std::filesystem::is_regular_file(platform::nativePath(platform::toUtf8(path)), error);
}

bool DocManager::OpenDocument(const std::u16string& path) {
    if (path.empty() || !FileExists(path) || !application_) return false;
    // Open gets the platform-mapped path as UTF-16, the same form that FileExists checked.
    const std::u16string file = platform::toUtf16(platform::nativePath(platform::toUtf8(path)));
    const com::Variant collectionValue = com::GetProperty(application_.get(), CollectionName());
    com::IDispatch* collection = collectionValue.dispatch();
    com::ComPtr<com::IDispatch> opened;
    try {
        // The first attempt uses the dummy password; only the wrong-password code leads to asking,
        // and any other ComError propagates.
        opened = Open(collection, file, kDummyPassword);
    } catch (const com::ComError& e) {
        if (e.Error() != WrongPasswordCode()) throw;
        std::u16string password;
        if (!Dialogs().AskText(kOpenPasswordDialog, true, password)) return false;
        try {
            // There is exactly one retry with the user's password; a second wrong password shows
            // the message and gives false.
            opened = Open(collection, file, password);
        } catch (const com::ComError& again) {
            if (again.Error() != WrongPasswordCode()) throw;
            Dialogs().ShowMessage(messages::kWrongPassword, MessageIcon::Warning);
            return false;
        }
    }
    // An empty result gives false and leaves the current document untouched.
    if (!opened) return false;
    AfterOpen(opened.get());
    // AfterOpen runs before the document is taken, and the listeners run last, so they see the new
    // document as current.
    TakeOpened(std::move(opened));
    TellOpenListeners();
    return true;
}

void DocManager::AfterOpen(com::IDispatch*) {}

void DocManager::TakeOpened(com::ComPtr<com::IDispatch> document) {
    if (document.get() != document_.get()) {
        CloseOpenedHere();
        document_ = std::move(document);
    }
    openedHere_ = true;
}

void DocManager::TellOpenListeners() {
    for (const auto& listener : openListeners_)
        listener();
}

void DocManager::AddOpenListener(std::function<void()> listener) {
    openListeners_.push_back(std::move(listener));
}

com::ComPtr<com::IDispatch> DocManager::GetDocument() {
    // The application is asked only while no document is held; once found, the active document is
    // kept, even if the user switches documents later.
    if (!document_ && application_) {
        try {
            const com::Variant active = com::GetProperty(application_.get(), ActiveDocumentName());
            if (active.vt() == com::VT_DISPATCH && active.dispatch())
                document_ = com::ComPtr<com::IDispatch>(active.dispatch());
        } catch (const com::ComError&) {
            // No active document: the application answers with an error.
        }
        // This is false also when nothing was found, so the destructor never closes an adopted
        // active document.
        openedHere_ = false;
    }
    return document_;
}

std::u16string DocManager::GetDocumentPath() {
    auto document = GetDocument();
    if (!document) return {};
    return DocumentPath(document.get(), DefaultExtension());
}

} // namespace corvane::converters
