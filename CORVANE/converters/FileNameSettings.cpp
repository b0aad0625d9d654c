/*
 * Holds the settings as an XML document whose root is always a FileNameSettings element. The
 * constructor and LoadText, including after a failed parse, leave such a root, so Element can
 * dereference it without a check. The flag accessors read and write "1" or "0" attributes, and
 * SetPdfDirectory also notifies listeners. Load fetches the text from the service and Save sends
 * it back; EnsureDirectory fills an empty directory with the user's documents folder.
 */
#include "CORVANE/converters/FileNameSettings.h"

#include "CORVANE/converters/ServiceClient.h"
#include "platform/paths/UserFolders.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlWriter.h"

namespace corvane::converters {

namespace {

constexpr const char* kElement = "FileNameSettings";

} // namespace

FileNameSettings& FileNameSettings::Instance() {
    // The instance is created on the heap, never destroyed, and loaded once on the first call; C++
    // runs this static initialisation exactly once even with several threads.
    static FileNameSettings* settings = [] {
        auto* s = new FileNameSettings;
        s->Load();
        return s;
    }();
    return *settings;
}

FileNameSettings::FileNameSettings() {
    document_.SetRoot(std::make_unique<XmlNode>(kElement));
}

bool FileNameSettings::Load() {
    std::string text;
    bool reached = true;
    try {
        text = platform::toUtf8(ServicePreferences().GetFNSettings());
    } catch (const std::exception&) {
        // An unreachable service leaves the text empty, which LoadText turns into empty settings.
        reached = false;
    }
    LoadText(text);
    return reached;
}

void FileNameSettings::LoadText(std::string_view xml) {
    if (!xml.empty()) document_.LoadFromMemory(xml.data(), xml.size());
    // Empty text, a missing root or a root of another name all give a fresh root element.
    if (xml.empty() || !document_.GetRoot() || !XmlNamesEqual(document_.GetRoot()->GetName(), kElement))
        document_.SetRoot(std::make_unique<XmlNode>(kElement));
    // This runs after every load, so loaded settings without a directory also get the documents
    // folder, and any listener added earlier is told.
    EnsureDirectory();
}

void FileNameSettings::EnsureDirectory() {
    if (!PdfDirectoryText().empty()) return;
    const std::string documents = platform::documentsFolder();
    if (!documents.empty()) SetPdfDirectory(documents);
}

std::string FileNameSettings::ToText() const {
    return xml::WriteDocument(Element());
}

void FileNameSettings::Save() const {
    ServicePreferences().SetFNSettings(platform::toUtf16(ToText()));
}

int FileNameSettings::Flag(std::string_view name) const {
    return Element().GetAttributeInt(name, 0);
}

bool FileNameSettings::PathForPdf() const {
    // Only exactly 1 counts as on: "2" and an absent attribute both read false.
    return Flag("PathForPDF") == 1;
}
void FileNameSettings::SetPathForPdf(bool on) {
    Element().SetAttribute("PathForPDF", on ? "1" : "0");
}
bool FileNameSettings::PdfFileName() const {
    return Flag("PDFFileName") == 1;
}
void FileNameSettings::SetPdfFileName(bool on) {
    Element().SetAttribute("PDFFileName", on ? "1" : "0");
}
bool FileNameSettings::PdfExists() const {
    return Flag("PDFExists") == 1;
}
void FileNameSettings::SetPdfExists(bool on) {
    Element().SetAttribute("PDFExists", on ? "1" : "0");
}

std::string FileNameSettings::PdfDirectoryText() const {
    return Element().GetAttribute("PathForPDFDirectory");
}

void FileNameSettings::SetPdfDirectory(std::string_view folder) {
    Element().SetAttribute("PathForPDFDirectory", folder);
    const std::string value(folder);
    // Listeners are called on every SetPdfDirectory, even when the value is unchanged.
    for (const auto& listener : listeners_)
        listener(value);
}

void FileNameSettings::AddDirectoryListener(std::function<void(const std::string&)> listener) {
    listeners_.push_back(std::move(listener));
}

} // namespace corvane::converters
