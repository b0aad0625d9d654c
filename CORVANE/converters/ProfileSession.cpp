/*
 * Keeps one profile session per process: a ProfileStore loaded from the service, and a working
 * XmlDocument that holds a copy of the current profile. Loading selects the store's active
 * profile. Select replaces the working copy, dropping any edits not yet stored. StoreCurrent
 * writes the working copy back into the store, and Save sends the store to the service, so edits
 * reach the service only when StoreCurrent comes before Save.
 */
#include "CORVANE/converters/ProfileSession.h"

#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/ServiceClient.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlWriter.h"

#include <algorithm>

namespace corvane::converters {

namespace {

std::u16string Lowered(std::u16string text) {
    // Only ASCII letters are lowered; all other characters are compared exactly.
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

ProfileSession& ProfileSession::Instance() {
    // A function-local static is built once, on the first call.
    static ProfileSession session;
    return session;
}

ProfileSession::ProfileSession() = default;

void ProfileSession::Load() {
    LoadText(platform::toUtf8(ServicePreferences().GetProfiles()));
}

void ProfileSession::LoadText(std::string_view text) {
    if (!store_.ReplaceAll(text))
        throw XmlLogicError(MakeErrorText("Wrong profile structure", 0xD));
    loaded_ = true;
    // Selecting again after each load means a working copy always exists once loading succeeds.
    Select(ProfileId(store_.Active()));
}

void ProfileSession::EnsureLoaded() {
    // The first call to Current, Select or SelectByName loads from the service and may throw.
    if (!loaded_) Load();
}

XmlNode& ProfileSession::Current() {
    EnsureLoaded();
    return *working_.GetRoot();
}

void ProfileSession::Select(int id) {
    EnsureLoaded();
    const XmlNode& chosen = store_.SetActive(id);
    // The copy keeps edits out of the store until StoreCurrent.
    working_.SetRoot(CopyXmlTree(chosen));
}

std::vector<std::u16string> ProfileSession::Names() const {
    std::vector<std::u16string> names;
    for (const auto& profile : store_.Root().Children())
        names.push_back(platform::toUtf16(ProfileCaption(*profile, Texts())));
    return names;
}

bool ProfileSession::SelectByName(std::u16string_view name) {
    EnsureLoaded();
    const std::u16string wanted = Lowered(std::u16string(name));
    for (const auto& profile : store_.Root().Children()) {
        // When names repeat, the first match in store order wins.
        if (Lowered(platform::toUtf16(ProfileCaption(*profile, Texts()))) != wanted) continue;
        Select(ProfileId(*profile));
        return true;
    }
    return false;
}

bool ProfileSession::IsChanged() const {
    const XmlNode* working = working_.GetRoot();
    if (!working) return false;
    const XmlNode* stored = store_.Find(ProfileId(*working));
    // The profiles are compared by their serialized text. A working copy whose ID is not in the
    // store counts as changed.
    return !stored || xml::WriteDocument(*stored) != xml::WriteDocument(*working);
}

void ProfileSession::StoreCurrent() {
    const XmlNode* working = working_.GetRoot();
    if (!working) return;
    // In place, so the list keeps its order.
    const int id = ProfileId(*working);
    XmlNode& root = store_.Root();
    // All profiles are detached and then added back, so the replaced profile keeps its place. Only
    // the first profile with the ID is replaced, and the copy is appended at the end when none has
    // it.
    std::vector<std::unique_ptr<XmlNode>> profiles;
    while (!root.Children().empty())
        profiles.push_back(root.DetachChild(root.Children().front().get()));
    bool stored = false;
    for (auto& profile : profiles) {
        const bool same = !stored && ProfileId(*profile) == id;
        root.AddChild(same ? CopyXmlTree(*working) : std::move(profile));
        stored = stored || same;
    }
    if (!stored) root.AddChild(CopyXmlTree(*working));
}

void ProfileSession::Save() const {
    // Only the store is sent; edits in the working copy that were not stored are left out.
    ServicePreferences().ChangeProfiles(platform::toUtf16(store_.ToText()));
}

} // namespace corvane::converters
