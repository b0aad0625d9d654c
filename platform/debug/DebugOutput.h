#pragma once
// The debugger output channel: diagnostic texts a component emits for whoever watches, without
// affecting its results. Off unless CORVANE_DEBUG_OUTPUT is set to a non-empty value other than
// "0"; then each text goes to standard error as one line.

#include <string_view>

namespace corvane::platform {

inline constexpr const char* kDebugOutputVariable = "CORVANE_DEBUG_OUTPUT";

bool debugOutputEnabled();
void outputDebugString(std::u16string_view text);
void outputDebugString(std::string_view utf8);

} // namespace corvane::platform
