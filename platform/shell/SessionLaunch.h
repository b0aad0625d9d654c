#pragma once
// Starting a program in the desktop session of the user at the console, from a process that may
// run as another account (a service). The program is given as an argument vector; nothing is
// parsed by a shell.
//
// The console user is the active user of seat0 as the login manager records it
// (/run/systemd/seats/seat0). On a machine without seat management the user running this process
// counts as the console user. When that user is the caller's own, the program starts directly
// with the caller's environment; a root caller starts it as that user with the user's own
// environment (home, runtime folder, session bus, display). Any other caller cannot start it.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace corvane::platform {

// The console user's id; none when a seat exists but nobody is active on it.
std::optional<uid_t> consoleUser();
// The same from the seat record `seatFile` (absent: no seat management, the caller's own user).
std::optional<uid_t> consoleUserFrom(const std::string& seatFile);

// Starts `argv` (argv[0] is looked up on PATH when it has no slash) in `workingFolder` as the
// console user and does not wait for it. False when nothing could be started.
bool launchInUserSession(const std::vector<std::string>& argv, const std::string& workingFolder);

} // namespace corvane::platform
