#pragma once
// The Excel document manager: Workbooks.Open read-only with the password to try, Excel kept
// invisible; ActiveWorkbook as the active document; ".xls" as Excel's default extension;
// 0x800A03EC as Excel's answer to a wrong password.

#include "CORVANE/converters/DocManager.h"

namespace corvane::converters {

inline constexpr com::HRESULT kExcelWrongPassword = static_cast<com::HRESULT>(0x800A03ECu);

class CExcelDocManager : public DocManager {
public:
    using DocManager::DocManager;

    com::ComPtr<com::IDispatch> GetDocument() override;
    std::u16string_view DefaultExtension() const override { return u".xls"; }

protected:
    std::u16string_view CollectionName() const override { return u"Workbooks"; }
    std::u16string_view ActiveDocumentName() const override { return u"ActiveWorkbook"; }
    com::ComPtr<com::IDispatch> Open(com::IDispatch* workbooks, const std::u16string& path,
                                     const std::u16string& password) override;
    com::HRESULT WrongPasswordCode() const override { return kExcelWrongPassword; }
};

} // namespace corvane::converters
