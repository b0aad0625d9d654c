#pragma once
// Which skin is active, and loading it from the data archive. The user-interface settings
// document (root "CORVANE") has a child "Skins" whose attribute "Active" names the active skin
// among its "Skin" children, each with a "Name" and a "Directory": the storage of the data
// archive that holds the skin's description ("description.xml") and its pictures.

#include "CORVANE/ui/skin/Skin.h"
#include "shared/xml/XmlDocument.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ui {

// Name of the skin description inside a skin's directory.
inline constexpr std::string_view kSkinDescriptionName = "description.xml";

struct SkinLocation {
    std::string name;
    std::string directory;
};

// The active skin named by the settings document; nothing when the document has no such entry.
std::optional<SkinLocation> FindActiveSkin(const XmlDocument& settings);
// Makes `name` the active skin; the document is marked modified.
void SetActiveSkin(XmlDocument& settings, std::string_view name);

// Loads the skin at `location` from the data archive at `archivePath` (a system path). None when
// the archive or the description cannot be read, or the description is damaged.
std::unique_ptr<Skin> LoadSkinFromArchive(const std::string& archivePath,
                                          const SkinLocation& location);

} // namespace corvane::ui
