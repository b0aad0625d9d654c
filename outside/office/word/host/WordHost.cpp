/*
 * Opens a file as a package, rejects anything that is not a Word document, and reads it into a
 * WordDocument wrapped in an OpenDocument together with its path. Package errors become Office
 * open errors through raiseOpenError. createWordApplication wires this loader and the printing
 * functions into a new WordApplication.
 */
#include "outside/office/word/host/WordHost.h"

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/package/Package.h"
#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/model/DocumentReader.h"
#include "outside/office/word/render/WordPrinting.h"

namespace corvane::office::word {

std::shared_ptr<OpenDocument> loadWordDocument(const std::filesystem::path& file,
                                               const std::u16string& password) {
    try {
        OpenOptions options;
        // Word ignores a password given for a document that has none.
        if (!password.empty()) options.password = password;
        Package package = Package::open(file, options);
        // Example: a package that opens but holds a workbook is reported with kErrCorrupt.
        if (package.kind() != DocumentKind::Word)
            RaiseWordError(kErrCorrupt, file.filename().string() + " holds no Word document");
        WordDocument doc;
        readDocument(package, doc);
        auto open = std::make_shared<OpenDocument>(EditableDocument(std::move(doc)), file);
        // Set only when the package was read from an encrypted container.
        open->hasPassword = package.source() == SourceFormat::EncryptedPackage;
        return open;
    } catch (const PackageError& e) {
        raiseOpenError(DocumentKind::Word, e, file);
    }
}

com::ComPtr<WordApplication> createWordApplication() {
    return com::ComPtr<WordApplication>(
        new WordApplication(loadWordDocument, printDocument, printerInstalled));
}

} // namespace corvane::office::word
