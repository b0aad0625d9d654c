/*
 * Loads the interface-text document once, at construction, and answers every lookup from it. The
 * stream at the archive's root is preferred, and a loose file is the fallback.
 */
#include "shared/data/InterfaceTexts.h"

#include "shared/data/DataArchive.h"

namespace corvane {

namespace {

constexpr const char* kTextsName = "interface.xml";

} // namespace

InterfaceTexts::InterfaceTexts(const std::string& archivePath) {
    // No archive configured: no texts (rather than a file from whatever the current folder is).
    if (archivePath.empty()) return;
    auto document = std::make_unique<XmlDocument>();
    DataArchive archive;
    std::optional<std::vector<uint8_t>> bytes;
    if (archive.Open(archivePath, kDataArchiveKey))
        bytes = archive.ReadStream(std::string("\\") + kTextsName);
    archive.Close();
    if (bytes) {
        document->LoadFromMemory(bytes->data(), bytes->size());
    } else {
        // For example, "C:\App\Data\lang.dat" gives "C:\App\Data\interface.xml", and a path with
        // no separator gives a bare "interface.xml".
        size_t cut = archivePath.find_last_of("\\/");
        std::string folder =
            cut == std::string::npos ? std::string() : archivePath.substr(0, cut + 1);
        document->Load(folder + kTextsName);
    }
    // Only a document with a root is kept, so Find can dereference GetRoot whenever document_ is
    // set.
    if (document->GetRoot()) document_ = std::move(document);
}

std::string InterfaceTexts::Lookup(std::string_view path) const {
    return document_ ? document_->GetValue(path) : std::string();
}

XmlNode* InterfaceTexts::Find(std::string_view path) const {
    return document_ ? document_->GetRoot()->FindPath(path) : nullptr;
}

} // namespace corvane
