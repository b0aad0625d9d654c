/*
 * Opens presentations through PowerPoint's Presentations collection and finds the active one.
 * OpenDocument checks the path and the application, converts the path to native form and calls
 * Open. It shows a message on failure, and on success hands the presentation to the base class and
 * tells the listeners. GetDocument asks the base lookup only when a presentation is open.
 */
#include "CORVANE/converters/powerpoint/PPDocManager.h"

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"

namespace corvane::converters {

com::ComPtr<com::IDispatch> CPPDocManager::Open(com::IDispatch* presentations, const std::u16string& path,
                                                const std::u16string&) {
    // Named arguments: the presentation is opened read-only and without a window.
    const com::Variant opened = com::CallMethod(
        presentations, u"Open", {},
        {{u"FileName", com::Variant(path)}, {u"WithWindow", com::Variant(0)}, {u"ReadOnly", com::Variant(1)}});
    // Anything but a non-null dispatch result counts as a failed open and gives an empty pointer.
    if (opened.vt() != com::VT_DISPATCH || !opened.dispatch()) return {};
    return com::ComPtr<com::IDispatch>(opened.dispatch());
}

bool CPPDocManager::OpenDocument(const std::u16string& path) {
    if (path.empty() || !FileExists(path) || !application_) return false;
    // The path goes through UTF-8 to its native form, then back to UTF-16 for PowerPoint.
    const std::u16string file = platform::toUtf16(platform::nativePath(platform::toUtf8(path)));
    com::ComPtr<com::IDispatch> opened;
    try {
        const auto presentations = HeldProperty(application_.get(), CollectionName());
        opened = Open(presentations.get(), file, {});
    } catch (const com::ComError& e) {
        // PowerPoint refuses a protected presentation with E_FAIL and a description.
        const bool password = e.Error() == com::E_FAIL && !e.Description().empty();
        Dialogs().ShowMessage(password ? messages::kWrongPassword : messages::kOpenFailed, MessageIcon::Warning);
        return false;
    }
    if (!opened) {
        Dialogs().ShowMessage(messages::kOpenFailed, MessageIcon::Warning);
        return false;
    }
    // Only a successful open reaches here, so listeners hear only of presentations that did open.
    TakeOpened(std::move(opened));
    TellOpenListeners();
    return true;
}

com::ComPtr<com::IDispatch> CPPDocManager::GetDocument() {
    platform::outputDebugString("CPPDocManager::GetDocument::In");
    if (!document_ && application_) {
        try {
            const auto presentations = HeldProperty(application_.get(), CollectionName());
            // With no presentation open the base lookup is not called, and the empty document_ is
            // returned.
            if (CollectionCount(presentations.get()) > 0) DocManager::GetDocument();
        } catch (const std::exception&) {
            // No presentation to work on.
        }
    }
    platform::outputDebugString("CPPDocManager::GetDocument::Out");
    return document_;
}

} // namespace corvane::converters
