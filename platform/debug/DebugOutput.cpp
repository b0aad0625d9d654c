/*
 * Writes diagnostic texts to standard error only when the debug output variable is on; UTF-16 text
 * is converted to UTF-8 first.
 */
#include "platform/debug/DebugOutput.h"

#include "platform/text/Utf16.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace corvane::platform {

bool debugOutputEnabled() {
    const char* value = std::getenv(kDebugOutputVariable);
    // Unset, empty and "0" all mean off.
    return value && *value && std::strcmp(value, "0") != 0;
}

void outputDebugString(std::string_view utf8) {
    if (!debugOutputEnabled()) return;
    // One write per line keeps texts from different threads apart.
    std::string line(utf8);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void outputDebugString(std::u16string_view text) {
    // The check comes first so disabled output skips the UTF-8 conversion.
    if (debugOutputEnabled()) outputDebugString(std::string_view(toUtf8(text)));
}

} // namespace corvane::platform
