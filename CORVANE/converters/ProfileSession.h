#pragma once
// The conversion profiles as the converters and the wizard see them, one session per process:
// the service's profile list (IPreferencesManager GetProfiles), the current profile, and the
// working copy of it that the wizard's pages edit and the importers read as "the active
// profile". Changes reach the service with Save (ChangeProfiles).

#include "shared/profile/ProfileStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace corvane::converters {

class ProfileSession {
public:
    // The process's session, loaded from the service on first use.
    static ProfileSession& Instance();

    ProfileSession();

    // From the service; throws (the service's error) when it cannot be reached.
    void Load();
    // From a profile document's text (what GetProfiles answers). Throws XmlLogicError "Wrong
    // profile structure" when it holds no profile.
    void LoadText(std::string_view text);
    bool Loaded() const { return loaded_; }

    ProfileStore& Store() { return store_; }
    // The working copy of the current profile (loaded first when needed).
    XmlNode& Current();
    // Makes the profile that `id` chooses (by the store's rule: -1 or unknown is the first)
    // current and takes a fresh working copy of it.
    void Select(int id);
    // Selects the profile whose shown name (its Caption, or the interface caption of its ID)
    // equals `name`, ignoring letter case; false when none does.
    bool SelectByName(std::u16string_view name);
    // The shown names of the profiles, in store order.
    std::vector<std::u16string> Names() const;

    // Whether the working copy differs from the stored profile.
    bool IsChanged() const;
    // Writes the working copy into its profile in the store.
    void StoreCurrent();
    // Sends the whole profile list to the service; throws ComError when that fails.
    void Save() const;

private:
    void EnsureLoaded();

    ProfileStore store_;
    XmlDocument working_;
    bool loaded_ = false;
};

} // namespace corvane::converters
