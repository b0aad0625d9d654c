/*
 * Wraps the XML settings file: the constructor loads it, the getters read element attributes by
 * value path, and the destructor saves it. Path-valued keys are resolved through the object's own
 * copy of ApplicationPaths. Typed readers go through Root, which throws when the file did not
 * load.
 */
#include "shared/preferences/Preferences.h"

#include <stdexcept>

namespace corvane {

Preferences::Preferences(const ApplicationPaths& paths)
    : paths_(paths), filePath_(paths.DataFolder() + "preferences.dat") {
    document_.Load(filePath_);
}

Preferences::~Preferences() {
    if (!document_.GetRoot()) return;
    try {
        document_.Save(filePath_);
    } catch (...) {
        // Nothing can be reported from here; the file keeps its previous content.
    }
}

XmlNode& Preferences::Root() const {
    XmlNode* root = document_.GetRoot();
    if (!root) throw XmlLogicError(MakeErrorText("Can\xE2\x80\x99t get root node", 0x9));
    return *root;
}

std::string Preferences::Get(std::string_view path) const {
    return document_.GetValue(path);
}

void Preferences::Set(std::string_view path, std::string_view value) {
    document_.SetValue(path, value);
}

std::string Preferences::GetPath(std::string_view key) const {
    return paths_.Resolve(Get(key));
}

int Preferences::GetNumber(std::string_view key) const {
    auto parts = SplitXmlPath(key);
    if (parts.empty()) return 0;
    // The element part of the value path: everything before its last component.
    std::string_view element = key.substr(0, static_cast<size_t>(parts.back().data() - key.data()));
    XmlNode* node = Root().FindPath(element);
    return node ? node->GetAttributeInt(parts.back(), 0) : 0;
}

bool Preferences::GetFlag(std::string_view key) const {
    return GetNumber(key) != 0;
}

uint32_t Preferences::GetWaitTime() const {
    int ms = GetNumber(prefkeys::kWaitTime);
    // GetNumber gives 0 for a missing key, so a missing wait time reads as 0 ms.
    return ms < 0 ? 0 : static_cast<uint32_t>(ms);
}

std::string Preferences::GetInterfaceDir() const {
    std::string dir = GetPath(prefkeys::kInterfaceDir);
    // Only a configured folder gets the trailing backslash, so an empty result still means the
    // folder is not configured.
    return dir.empty() ? dir : dir + "\\";
}

uint32_t Preferences::GetDefaultColor(std::string_view name) const {
    XmlNode* settings = Root().FindChild(prefkeys::kDefaultSettings);
    return settings ? settings->GetAttributeColor(name, 0) : 0;
}

std::string Preferences::GetFileNameSettings() const {
    XmlNode* settings = Root().FindChild(prefkeys::kFileNameSettings);
    if (!settings) return {};
    XmlDocument alone;
    // Copying the element lets it be serialised without touching the preferences document.
    alone.SetRoot(CopyXmlTree(*settings));
    return alone.ToText();
}

void Preferences::SetFileNameSettings(std::string_view xml) {
    // Root is fetched first, so an unloaded file throws before any parsing is done.
    XmlNode& root = Root();
    XmlDocument parsed;
    parsed.LoadFromMemory(xml.data(), xml.size());
    if (!parsed.GetRoot())
        throw std::invalid_argument("File name settings do not parse: " + parsed.GetErrorText());
    if (!XmlNamesEqual(parsed.GetRoot()->GetName(), prefkeys::kFileNameSettings))
        throw std::invalid_argument("File name settings hold the element " +
                                    parsed.GetRoot()->GetName());
    // Every existing FileNameSettings element is removed, not just the first, so exactly one
    // remains afterwards.
    while (XmlNode* old = root.FindChild(prefkeys::kFileNameSettings))
        root.RemoveChild(old);
    root.AddChild(parsed.DetachRoot());
    document_.SetModified(true);
}

} // namespace corvane
