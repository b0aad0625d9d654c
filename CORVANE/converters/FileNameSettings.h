#pragma once
// The user's output-naming settings, one element "FileNameSettings" per process, kept by the
// service (IPreferencesManager GetFNSettings / SetFNSettings). Attributes: PathForPDF (1: always
// write into the PDF directory), PathForPDFDirectory, PDFFileName (1: a new GUID as the file's
// name), PDFExists (1: do not overwrite; add a time stamp to the name). Absent integers read 0.

#include "shared/xml/XmlDocument.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::converters {

class FileNameSettings {
public:
    // The process's settings, loaded from the service on first use (an empty element when the
    // service cannot be reached or answers nothing).
    static FileNameSettings& Instance();

    // Empty settings; Load or LoadText fills them.
    FileNameSettings();

    // From the service; false (and empty settings) when it cannot be reached.
    bool Load();
    // From the text of a FileNameSettings element (empty or unparsable text: empty settings).
    void LoadText(std::string_view xml);
    // Sends the settings to the service; throws ComError when that fails.
    void Save() const;
    std::string ToText() const;

    bool PathForPdf() const;
    void SetPathForPdf(bool on);
    bool PdfFileName() const;
    void SetPdfFileName(bool on);
    bool PdfExists() const;
    void SetPdfExists(bool on);
    // The PDF directory as stored (a system path).
    std::string PdfDirectoryText() const;
    // Stores the directory and tells the listeners.
    void SetPdfDirectory(std::string_view folder);

    // Told the new directory whenever it changes (the settings dialog listens).
    void AddDirectoryListener(std::function<void(const std::string&)> listener);

    XmlNode& Element() const { return *document_.GetRoot(); }

private:
    void EnsureDirectory();
    int Flag(std::string_view name) const;

    XmlDocument document_;
    std::vector<std::function<void(const std::string&)>> listeners_;
};

} // namespace corvane::converters
