/*
 * Builds the item's caption and help text. Each row names a lookup path into the installed
 * interface texts and an English fallback, which is used when the lookup yields an empty string;
 * the chosen text is converted to UTF-16.
 */
#include "corvane-shell/MenuTexts.h"

#include "platform/text/Utf16.h"
#include "shared/preferences/InstalledTexts.h"

namespace corvane::shellext {

namespace {

std::u16string TextOr(const char* path, const char* fallback) {
    std::string text = InstalledInterfaceTexts().Lookup(path);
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
