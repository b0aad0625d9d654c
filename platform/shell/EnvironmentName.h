#pragma once
// Whether a text can name an environment variable in what this system writes for other programs
// to start a process with (activation files, units): a letter or "_", then letters, digits, "_".

#include <string_view>

namespace corvane::platform {

inline bool IsEnvironmentName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

} // namespace corvane::platform
