/*
 * Finds the active skin in the user-interface settings and loads it from the data archive.
 * FindActiveSkin and SetActiveSkin both go through SkinsNode, so a document whose root is not
 * "CORVANE" or has no "Skins" child gives nothing and is left unchanged. LoadSkinFromArchive opens
 * the archive and reads the description. It then hands Skin::Load a reader that fetches each
 * picture from the same skin directory.
 */
#include "CORVANE/ui/skin/ActiveSkin.h"

#include "platform/debug/DebugOutput.h"
#include "shared/data/DataArchive.h"

namespace corvane::ui {

namespace {

XmlNode* SkinsNode(const XmlDocument& settings) {
    XmlNode* root = settings.GetRoot();
    if (!root || !XmlNamesEqual(root->GetName(), "CORVANE")) return nullptr;
    return root->FindChild("Skins");
}

} // namespace

std::optional<SkinLocation> FindActiveSkin(const XmlDocument& settings) {
    XmlNode* skins = SkinsNode(settings);
    if (!skins) return std::nullopt;
    const std::string active = skins->GetAttribute("Active");
    for (const auto& skin : skins->Children()) {
        // The first child whose Name matches Active wins. If that child has an empty Directory,
        // the search ends with nothing instead of trying later matches.
        if (!XmlNamesEqual(skin->GetAttribute("Name"), active)) continue;
        std::string directory = skin->GetAttribute("Directory");
        if (directory.empty()) return std::nullopt;
        return SkinLocation{skin->GetAttribute("Name"), directory};
    }
    return std::nullopt;
}

void SetActiveSkin(XmlDocument& settings, std::string_view name) {
    if (XmlNode* skins = SkinsNode(settings)) skins->SetAttribute("Active", name);
}

std::unique_ptr<Skin> LoadSkinFromArchive(const std::string& archivePath,
                                          const SkinLocation& location) {
    auto archive = std::make_shared<DataArchive>();
    if (!archive->Open(archivePath, kDataArchiveKey)) {
        platform::outputDebugString("Skin archive cannot be opened: " + archivePath);
        return nullptr;
    }
    std::string folder = location.directory;
    // Trailing separators are dropped so each join uses exactly one backslash: "Skins\Blue\"
    // becomes "Skins\Blue\description.xml".
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    // The reader gives nothing for a missing stream. DecodePicture then returns a null pixmap, and
    // that picture is left out.
    auto read = [&](const std::string& relative) -> std::optional<QByteArray> {
        auto bytes = archive->ReadStream(folder + "\\" + relative);
        if (!bytes) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                          static_cast<qsizetype>(bytes->size()));
    };
    auto description = std::make_unique<XmlDocument>();
    // If the description cannot be read, the document stays empty. Skin::Load then finds neither
    // Resources nor Controls and returns none.
    if (auto bytes = read(std::string(kSkinDescriptionName)))
        description->LoadFromMemory(bytes->constData(), static_cast<size_t>(bytes->size()));
    // Every picture is read now, once; the archive is closed when loading is done.
    return Skin::Load(std::move(description), read);
}

} // namespace corvane::ui
