#pragma once
// A conversion without dialogs, for the launcher's `corvane convert`: every converter class
// answers IUnattendedConverter (in-process only). ConvertUnattended runs the same Convert as the
// wizard does, with the wizard, the dialogs and the progress sink replaced by implementations
// that never ask: passwords and the page range come with the options, messages are collected,
// a PDF that cannot be written fails the run. This header is all a caller needs (no link).

#include "platform/com/Interfaces.h"

#include <string>
#include <vector>

namespace corvane::converters {

// Progress of an unattended run, called on the converting thread.
class UnattendedProgress {
public:
    virtual ~UnattendedProgress() = default;
    // A new phase began (the interface texts of the progress dialog: reading, printing).
    virtual void Phase(const std::u16string& text) = 0;
    // The bar's position, 0 to 100, as the progress dialog would show it.
    virtual void Position(int percent) = 0;
    // True when the run should stop at the next step (the user pressed Ctrl-C).
    virtual bool Cancelled() = 0;
    // The PDF path is final and checked; printing starts next, so the service may write the
    // PDF any time after this call.
    virtual void OutputChosen(const std::u16string& path) = 0;
};

struct UnattendedOptions {
    // The PDF to write (a path of this platform). Empty: the path the wizard would propose from
    // the document's path and the user's file-name settings.
    std::u16string outputPath;
    // The profile by its shown name (letter case ignored). Empty: the active profile.
    std::u16string profileName;
    // A page range ("1-3,5"); given, the profile's page choice becomes "page range" for this run.
    std::u16string pageRange;
    // Passwords for the PDF, used when the profile asks for them.
    std::u16string openPassword;
    std::u16string permissionsPassword;
    // The password of a protected source document.
    std::u16string documentPassword;
    UnattendedProgress* progress = nullptr; // may be none
};

struct UnattendedReport {
    // The service holds the meta-job and the document was printed: the PDF will appear at
    // pdfPath when the service has built it.
    bool submitted = false;
    std::u16string pdfPath;
    // Why not, in one line, when not submitted.
    std::string error;
    // The messages the run would have shown, as texts.
    std::vector<std::u16string> messages;
};

class IUnattendedConverter : public com::IUnknown {
public:
    static constexpr com::IID kIid = com::GuidOf("{926540A6-679D-4683-BD8C-F8E0E9B24BF3}");
    using Base = com::IUnknown;

    // Converts the document at `path` in `application` (an Office Application object of the
    // kind `applType`: 0 Word, 1 Excel, 2 PowerPoint). S_OK when the run reached its end,
    // whatever its outcome (read `report`); E_FAIL with error information when Convert failed.
    virtual com::HRESULT ConvertUnattended(com::IDispatch* application, int applType,
                                           const std::u16string& path,
                                           const UnattendedOptions& options,
                                           UnattendedReport& report) = 0;
};

} // namespace corvane::converters
