#pragma once
// Opening a file with the application the user has registered for its type ("open" verb): the
// desktop opener xdg-open, or the program named by CORVANE_OPENER (tests record what they get).
// The file travels as one argument; no shell ever parses it.

#include <string>

namespace corvane::platform {

inline constexpr const char* kOpenerVariable = "CORVANE_OPENER";

// Runs the opener with `file` as its only argument and waits for it (it hands the file to the
// viewer and returns). False when the opener cannot be started or reports a failure.
bool shellOpen(const std::string& file);

} // namespace corvane::platform
