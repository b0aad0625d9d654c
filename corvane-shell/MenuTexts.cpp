#include "corvane-shell/MenuTexts.h"

#include "platform/text/Utf16.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/data/InterfaceTexts.h"
#include "shared/preferences/Preferences.h"

#include <memory>
#include <mutex>

namespace corvane::shellext {

namespace {

// Read without holding the preferences open: they belong to the service, which writes them.
const InterfaceTexts& Texts() {
    static std::once_flag once;
    static std::unique_ptr<InterfaceTexts> texts;
    std::call_once(once, [] {
        std::string archive;
        try {
            const ApplicationPaths& paths = ApplicationPaths::Instance();
            XmlDocument preferences;
            preferences.Load(paths.DataFolder() + "preferences.dat");
            if (preferences.GetRoot()) archive = paths.Resolve(preferences.GetValue(prefkeys::kLocalization));
        } catch (const std::exception&) {
        }
        texts = std::make_unique<InterfaceTexts>(archive);
    });
    return *texts;
}

std::u16string TextOr(const char* path, const char* fallback) {
    std::string text = Texts().Lookup(path);
    return platform::toUtf16(text.empty() ? std::string(fallback) : text);
}

} // namespace

std::u16string MenuText(const KindRow& row) {
    return TextOr(row.menuTextPath, row.fallbackMenuText);
}

std::u16string HelpText(const KindRow& row) {
    return TextOr(row.helpTextPath, row.fallbackHelpText);
}

} // namespace corvane::shellext
