/*
 * Word's side of the document manager: reading Word's version, opening a document through
 * Documents.Open with named arguments, then activating and selecting it. Open reads the version
 * first because the Visible argument is passed only to versions above 9.
 */
#include "CORVANE/converters/word/WordDocManager.h"

#include "platform/com/Automation.h"
#include "platform/debug/DebugOutput.h"
#include "platform/text/Utf16.h"

#include <cstdlib>

namespace corvane::converters {

double WordVersion(com::IDispatch* application) {
    try {
        const std::string text =
            platform::toUtf8(com::GetProperty(application, u"Version").ToString());
        // strtod reads the leading number and ignores the rest, so "12.0" gives 12 and text with
        // no leading number gives 0.
        return std::strtod(text.c_str(), nullptr);
    } catch (const std::exception&) {
        return 0;
    }
}

com::ComPtr<com::IDispatch> CWordDocManager::GetDocument() {
    platform::outputDebugString("CWordDocManager::GetDocument::In");
    auto document = DocManager::GetDocument();
    platform::outputDebugString("CWordDocManager::GetDocument::Out");
    return document;
}

com::ComPtr<com::IDispatch> CWordDocManager::Open(com::IDispatch* documents,
                                                  const std::u16string& path,
                                                  const std::u16string& password) {
    std::vector<com::NamedArg> named;
    named.push_back({u"FileName", com::Variant(path)});
    if (WordVersion(Application()) > 9) named.push_back({u"Visible", com::Variant(0)});
    named.push_back({u"ReadOnly", com::Variant(1)});
    named.push_back({u"PasswordDocument", com::Variant(password)});
    const com::Variant opened = com::CallMethod(documents, u"Open", {}, std::move(named));
    // An answer that is not an object, or is a null one, gives an empty pointer rather than the
    // exception word::Object would throw.
    if (opened.vt() != com::VT_DISPATCH || !opened.dispatch()) return {};
    return com::ComPtr<com::IDispatch>(opened.dispatch());
}

void CWordDocManager::AfterOpen(com::IDispatch* document) {
    com::CallMethod(document, u"Activate");
    com::CallMethod(document, u"Select");
}

} // namespace corvane::converters
