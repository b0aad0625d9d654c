/*
 * Excel's overrides of the document manager: GetDocument wraps the base class's lookup in debugger
 * messages, and Open asks the Workbooks collection to open the file read-only with the password to
 * try.
 */
#include "CORVANE/converters/excel/ExcelDocManager.h"

#include "platform/com/Automation.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::converters {

com::ComPtr<com::IDispatch> CExcelDocManager::GetDocument() {
    platform::outputDebugString("CExcelDocManager::GetDocument::In");
    auto document = DocManager::GetDocument();
    platform::outputDebugString("CExcelDocManager::GetDocument::Out");
    return document;
}

com::ComPtr<com::IDispatch> CExcelDocManager::Open(com::IDispatch* workbooks, const std::u16string& path,
                                                   const std::u16string& password) {
    const com::Variant opened = com::CallMethod(workbooks, u"Open", {},
                                                {{u"FileName", com::Variant(path)},
                                                 {u"ReadOnly", com::Variant(1)},
                                                 {u"Password", com::Variant(password)}});
    // Excel is hidden again as soon as Open returns, before its result is checked.
    com::PutProperty(Application(), u"Visible", com::Variant(0));
    // Anything but a non-null dispatch object counts as no workbook and gives an empty pointer.
    if (opened.vt() != com::VT_DISPATCH || !opened.dispatch()) return {};
    return com::ComPtr<com::IDispatch>(opened.dispatch());
}

} // namespace corvane::converters
