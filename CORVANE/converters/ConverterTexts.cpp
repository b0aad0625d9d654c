/*
 * Keeps the texts in a mutex-guarded shared pointer. Texts loads the installed archive on first
 * use unless UseTexts already supplied texts, and Text returns a looked-up value as UTF-16.
 */
#include "CORVANE/converters/ConverterTexts.h"

#include "platform/text/Utf16.h"
#include "shared/preferences/InstalledTexts.h"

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

} // namespace

const InterfaceTexts& Texts() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    if (!s.texts) s.texts = std::make_shared<InterfaceTexts>(InstalledLocalizationArchive());
    // The reference points into the object the state holds; a later UseTexts replaces the shared
    // pointer and can free it, so the reference must not be kept across that call.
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
