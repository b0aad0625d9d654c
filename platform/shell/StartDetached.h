#pragma once
// Starting a program for the user who runs the caller, without waiting for it: the argument
// vector is passed as it is (no shell parses anything), the caller's environment and current
// folder are kept, and the program becomes nobody's child here (no zombie in a long-running
// caller such as a file manager).

#include <string>
#include <vector>

namespace corvane::platform {

// False when the program could not be started (argv empty, argv[0] not found or not runnable).
bool startDetached(const std::vector<std::string>& argv);

} // namespace corvane::platform
