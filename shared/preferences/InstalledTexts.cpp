#include "shared/preferences/InstalledTexts.h"

#include "shared/preferences/Preferences.h"

#include <exception>

namespace corvane {

// Reads the file directly rather than through Preferences, whose destructor would write it back.
// Any exception while loading yields an empty path.
std::string InstalledLocalizationArchive(const ApplicationPaths& paths) {
    try {
        XmlDocument preferences;
        preferences.Load(paths.DataFolder() + "preferences.dat");
        if (preferences.GetRoot()) return paths.Resolve(preferences.GetValue(prefkeys::kLocalization));
    } catch (const std::exception&) {
    }
    return {};
}

const InterfaceTexts& InstalledInterfaceTexts() {
    // An empty path makes the texts hold no document.
    static const InterfaceTexts texts(InstalledLocalizationArchive());
    return texts;
}

} // namespace corvane
