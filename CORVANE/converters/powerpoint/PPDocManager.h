#pragma once
// The PowerPoint document manager: Presentations.Open read-only without a window. PowerPoint
// cannot be given a password, so a protected presentation is refused with the wrong-password
// message; anything else that fails to open shows the message that the document could not be
// opened. ActivePresentation is the active document when PowerPoint has one; ".ppt" is its
// default extension.

#include "CORVANE/converters/DocManager.h"

namespace corvane::converters {

class CPPDocManager : public DocManager {
public:
    using DocManager::DocManager;

    bool OpenDocument(const std::u16string& path) override;
    com::ComPtr<com::IDispatch> GetDocument() override;
    std::u16string_view DefaultExtension() const override { return u".ppt"; }

protected:
    std::u16string_view CollectionName() const override { return u"Presentations"; }
    std::u16string_view ActiveDocumentName() const override { return u"ActivePresentation"; }
    // The password is not used: PowerPoint's Open takes none.
    com::ComPtr<com::IDispatch> Open(com::IDispatch* presentations, const std::u16string& path,
                                     const std::u16string& password) override;
    com::HRESULT WrongPasswordCode() const override { return static_cast<com::HRESULT>(0x800A03ECu); }
};

} // namespace corvane::converters
