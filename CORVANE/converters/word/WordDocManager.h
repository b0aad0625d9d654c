#pragma once
// The Word document manager: Documents.Open read-only and invisible with the password to try,
// then Activate and Select; ActiveDocument as the active document; ".doc" as Word's default
// extension; 0x800A1520 as Word's answer to a wrong password.

#include "CORVANE/converters/DocManager.h"

namespace corvane::converters {

inline constexpr com::HRESULT kWordWrongPassword = static_cast<com::HRESULT>(0x800A1520u);

class CWordDocManager : public DocManager {
public:
    using DocManager::DocManager;

    com::ComPtr<com::IDispatch> GetDocument() override;
    std::u16string_view DefaultExtension() const override { return u".doc"; }

protected:
    std::u16string_view CollectionName() const override { return u"Documents"; }
    std::u16string_view ActiveDocumentName() const override { return u"ActiveDocument"; }
    com::ComPtr<com::IDispatch> Open(com::IDispatch* documents, const std::u16string& path,
                                     const std::u16string& password) override;
    com::HRESULT WrongPasswordCode() const override { return kWordWrongPassword; }
    void AfterOpen(com::IDispatch* document) override;
};

// Application.Version read as text and taken as a number ("12.0" is 12); 0 when unreadable.
double WordVersion(com::IDispatch* application);

} // namespace corvane::converters
