#include "CORVANE/converters/ConverterTexts.h"

#include "platform/text/Utf16.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/preferences/Preferences.h"

#include <mutex>

namespace corvane::converters {

namespace {

struct TextsState {
    std::mutex lock;
    std::shared_ptr<const InterfaceTexts> texts;
};

TextsState& State() {
    static TextsState state;
    return state;
}

// The localisation archive named by the installation's preferences, read without holding the
// preferences open (they belong to the service, which writes them back).
std::string LocalizationArchive() {
    const ApplicationPaths& paths = ApplicationPaths::Instance();
    XmlDocument preferences;
    preferences.Load(paths.DataFolder() + "preferences.dat");
    if (!preferences.GetRoot()) return {};
    return paths.Resolve(preferences.GetValue(prefkeys::kLocalization));
}

} // namespace

const InterfaceTexts& Texts() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    if (!s.texts) s.texts = std::make_shared<InterfaceTexts>(LocalizationArchive());
    return *s.texts;
}

void UseTexts(std::shared_ptr<const InterfaceTexts> texts) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.texts = std::move(texts);
}

std::u16string Text(std::string_view valuePath) {
    return platform::toUtf16(Texts().Lookup(valuePath));
}

} // namespace corvane::converters
