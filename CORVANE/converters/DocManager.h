#pragma once
// The document manager of a conversion: finds the host's active document or opens the source
// file (asking for its password when it has one), keeps the output path the wizard chose, and
// closes without saving what it opened itself. CWordDocManager, CExcelDocManager and
// CPPDocManager add each application's own calls.

#include "CORVANE/converters/ConversionContext.h"
#include "platform/com/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::converters {

class DocManager {
public:
    // Takes the Application from the context.
    explicit DocManager(const ConversionContext& context);
    // Closes the document when this manager opened it.
    virtual ~DocManager();
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;

    // Takes `document`, closing a different document opened here before; marks it opened here.
    void SetDocument(com::ComPtr<com::IDispatch> document);
    // Opens the file at `path` (a path of this platform or the system's backslash form):
    // false when the path is empty, the file does not exist, there is no Application, the user
    // cancelled the password question or the password was wrong (the message was shown).
    // On success the document is current, and the open listeners were told.
    virtual bool OpenDocument(const std::u16string& path);
    // The current document; without one, the Application's active document (not opened here).
    // Empty when there is none.
    virtual com::ComPtr<com::IDispatch> GetDocument();
    // The document's full path as the application reports it (OutputNaming.h DocumentPath),
    // with the application's default extension; empty without a document.
    std::u16string GetDocumentPath();

    // The output PDF path of this conversion: empty until the wizard (or the launcher) sets it.
    const std::u16string& OutputPath() const { return outputPath_; }
    void SetOutputPath(std::u16string path) { outputPath_ = std::move(path); }

    // Called after OpenDocument opened a document.
    void AddOpenListener(std::function<void()> listener);

    com::IDispatch* Application() const { return application_.get(); }
    bool OpenedHere() const { return openedHere_; }

    // The application's default extension: ".doc", ".xls" or ".ppt".
    virtual std::u16string_view DefaultExtension() const = 0;

protected:
    // The document collection (Documents, Workbooks, Presentations) and the active document.
    virtual std::u16string_view CollectionName() const = 0;
    virtual std::u16string_view ActiveDocumentName() const = 0;
    // The application's Open on `collection` with the file and a password to try; throws the
    // application's ComError when it fails.
    virtual com::ComPtr<com::IDispatch> Open(com::IDispatch* collection, const std::u16string& path,
                                             const std::u16string& password) = 0;
    // The error code with which Open refuses a wrong password.
    virtual com::HRESULT WrongPasswordCode() const = 0;
    // After a successful Open (Word: Activate and Select the document).
    virtual void AfterOpen(com::IDispatch* document);

    // Takes an opened document: closes the current one when it differs and was opened here.
    void TakeOpened(com::ComPtr<com::IDispatch> document);
    void TellOpenListeners();
    // Close(0) on a document opened here; failures are ignored (the host may have closed it).
    void CloseOpenedHere();
    // Whether the file exists (the path taken through the platform's path mapping).
    static bool FileExists(const std::u16string& path);

    com::ComPtr<com::IDispatch> application_;
    com::ComPtr<com::IDispatch> document_;
    bool openedHere_ = false;

private:
    std::u16string outputPath_;
    std::vector<std::function<void()>> openListeners_;
};

} // namespace corvane::converters
