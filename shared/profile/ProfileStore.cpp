/*
 * Keeps the profiles document in memory, with a root set up by construction and by Load. Edits
 * parse the text into a separate document and move its root in. ReplaceAll and AddOrReplace save
 * at once, while Copy and SetActive only mark the document modified and leave saving to the
 * caller. Profiles are matched by numeric ID, except in AddOrReplace, which compares the ID text.
 */
#include "shared/profile/ProfileStore.h"

#include "shared/data/InterfaceTexts.h"
#include "shared/xml/XmlWriter.h"

#include <set>

namespace corvane {

namespace {

constexpr std::string_view kRootName = "Profiles";

// Parses `text`; the parsed document keeps the root, or none when the text does not parse.
void Parse(std::string_view text, XmlDocument& into) {
    into.LoadFromMemory(text.data(), text.size());
}

} // namespace

int ProfileId(const XmlNode& profile) {
    return profile.GetAttributeInt("ID", -1);
}

ProfileStore::ProfileStore() {
    EnsureRoot();
}

void ProfileStore::EnsureRoot() {
    if (!document_.GetRoot()) document_.SetRoot(std::make_unique<XmlNode>(std::string(kRootName)));
}

void ProfileStore::Load(const std::string& path) {
    path_ = path;
    document_.Load(path);
    EnsureRoot();
}

bool ProfileStore::Save() {
    // Cleared first, so a store without a path reports no failure: Save returns false but
    // SaveFailed stays false.
    saveFailed_ = false;
    if (path_.empty()) return false;
    saveFailed_ = !document_.Save(path_);
    return !saveFailed_;
}

std::string ProfileStore::ToText() const {
    return document_.ToText();
}

bool ProfileStore::ReplaceAll(std::string_view text) {
    XmlDocument parsed;
    Parse(text, parsed);
    if (!parsed.GetRoot()) return false;
    document_.SetRoot(parsed.DetachRoot());
    document_.SetModified(true);
    // The save result is not returned; SaveFailed reports it.
    Save();
    return true;
}

bool ProfileStore::AddOrReplace(std::string_view text) {
    XmlDocument parsed;
    Parse(text, parsed);
    if (!parsed.GetRoot()) return false;
    XmlNode& profile = *parsed.GetRoot();
    profile.FindOrAddChild("MSO");
    profile.FindOrAddChild("PDF");
    // IDs are matched as text, so "7" and "07" count as different profiles.
    const std::string id = profile.GetAttribute("ID");
    XmlNode& root = Root();
    for (const auto& existing : root.Children())
        if (existing->GetAttribute("ID") == id) {
            root.RemoveChild(existing.get());
            // Stopping right after the removal keeps the loop from stepping through the child list
            // it just changed; only the first match is replaced.
            break;
        }
    root.AddChild(parsed.DetachRoot());
    document_.SetModified(true);
    Save();
    return true;
}

XmlNode* ProfileStore::Find(int id) const {
    for (const auto& profile : Root().Children())
        if (ProfileId(*profile) == id) return profile.get();
    return nullptr;
}

int ProfileStore::NewId() const {
    std::set<int> used;
    for (const auto& profile : Root().Children())
        used.insert(profile->GetAttributeInt("ID", -1));
    int candidate = 0;
    // For example, IDs 0, 1 and 3 give 2. A profile without a readable ID adds -1, which never
    // blocks a candidate.
    while (used.count(candidate))
        ++candidate;
    return candidate;
}

XmlNode& ProfileStore::Copy(const XmlNode& profile) {
    // A round trip through text gives a deep copy with every attribute and descendant.
    XmlDocument copy;
    const std::string text = xml::WriteDocument(profile);
    Parse(text, copy);
    // The copy is not yet in the store, so NewId sees only the stored profiles.
    copy.GetRoot()->SetAttribute("ID", std::to_string(NewId()));
    copy.GetRoot()->SetAttribute("RO", "0");
    XmlNode* added = Root().AddChild(copy.DetachRoot());
    document_.SetModified(true);
    return *added;
}

XmlNode& ProfileStore::Choose(int requestedId) const {
    const auto& profiles = Root().Children();
    if (profiles.empty()) throw XmlLogicError(MakeErrorText("Wrong profile structure", 0xD));
    if (requestedId != -1)
        if (XmlNode* found = Find(requestedId)) return *found;
    return *profiles.front();
}

XmlNode& ProfileStore::Active() const {
    return Choose(Root().GetAttributeInt("Act", -1));
}

XmlNode& ProfileStore::SetActive(int requestedId) {
    XmlNode& chosen = Choose(requestedId);
    // An unknown request stores the first profile's ID, so afterwards `Act` names an existing
    // profile.
    Root().SetAttribute("Act", chosen.GetAttribute("ID"));
    document_.SetModified(true);
    return chosen;
}

std::string ProfileCaption(const XmlNode& profile, const InterfaceTexts& texts) {
    std::string caption = profile.GetAttribute("Caption");
    if (!caption.empty()) return caption;
    const int id = ProfileId(profile);
    if (XmlNode* names = texts.Find("MainSettings\\Profiles"))
        for (const auto& name : names->Children())
            if (name->GetAttributeInt("ID", -1) == id) return name->GetAttribute("Caption");
    return {};
}

} // namespace corvane
