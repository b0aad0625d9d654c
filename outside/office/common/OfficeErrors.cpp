/*
 * Raises automation errors as ComError exceptions, and maps a failed package open to the code and
 * text that each host application reports.
 */
#include "outside/office/common/OfficeErrors.h"

#include "platform/com/ComError.h"

namespace corvane::office {

void raiseOfficeError(com::HRESULT hr, const std::string& text)
{
    throw com::ComError(hr, text);
}

// Every branch ends in raiseOfficeError, which never returns, so a case cannot fall into the next
// one. The password check comes before the not-found check. For /tmp/a.doc, name is "a.doc" and
// detail is the error text followed by " (/tmp/a.doc)".
void raiseOpenError(DocumentKind host, const PackageError& error, const std::filesystem::path& file)
{
    using Kind = PackageError::Kind;
    const std::string name = file.filename().string();
    const std::string detail = std::string(error.what()) + " (" + file.string() + ")";
    switch (host) {
    case DocumentKind::Word:
        if (error.isPasswordProblem())
            raiseOfficeError(kWordWrongPassword, "The password is incorrect. Word cannot open the document. (" +
                                                     file.string() + ")");
        if (error.kind() == Kind::NotFound)
            raiseOfficeError(kWordFileNotFound, "This file could not be found. " + detail);
        raiseOfficeError(kWordFileCorrupt, "Word cannot open " + name + ": " + detail);
    case DocumentKind::Excel:
        if (error.isPasswordProblem())
            raiseOfficeError(kExcelError, "The password you supplied is not correct. (" + file.string() + ")");
        raiseOfficeError(kExcelError, "Excel cannot open " + name + ": " + detail);
    case DocumentKind::PowerPoint:
        if (error.isPasswordProblem())
            raiseOfficeError(com::E_FAIL, "PowerPoint cannot open " + name + ": it is protected by a password");
        if (error.kind() == Kind::NotFound)
            raiseOfficeError(static_cast<com::HRESULT>(0x80070002), "PowerPoint cannot find " + detail);
        raiseOfficeError(static_cast<com::HRESULT>(0x8007000D), "PowerPoint cannot open " + name + ": " + detail);
    }
    // Reached only for a DocumentKind value other than the three handled above.
    raiseOfficeError(com::E_FAIL, detail);
}

} // namespace corvane::office
