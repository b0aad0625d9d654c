#pragma once
// The systemd user unit that stands for an installed service: its file name, folder and text.
//
// A service is installed as "<unit name>.service" in the user's unit folder
// ($XDG_CONFIG_HOME/systemd/user, default ~/.config/systemd/user): Type=notify (the process says
// when it is ready), started on demand (no [Install] section), after the D-Bus socket, started
// again after a failure within a start-rate limit, with its environment written in.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::service {

// The user's unit folder; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path userUnitFolder();

// The unit name of a service: letters, digits, ":", "-", "_" and "." stay; every other byte, and
// a leading ".", becomes "\xHH"; then ".service". Empty when the name is empty or too long for a
// unit name (256 bytes with the suffix).
std::string unitNameFor(std::string_view serviceName);

// One word of an ExecStart= line: always in double quotes, with "\" and "\"" escaped for systemd's
// command-line parser and "%" and "$" doubled so that systemd expands no specifier or variable.
// Throws std::invalid_argument when the word holds a control character (a line break would end
// the setting).
std::string quoteExecWord(std::string_view word);

// Variables a process gets in its environment, whoever starts it: NAME and value.
using EnvironmentList = std::vector<std::pair<std::string, std::string>>;

// What the service manager does when the service fails (exits with a failure, or is killed by
// a signal other than the stop control's): start it again after `delay`, but no more than
// `burst` starts within `interval`, so that a service that fails at start does not loop.
struct RestartPolicy {
    bool onFailure = true;
    std::chrono::seconds delay{1};
    unsigned burst = 5;
    std::chrono::seconds interval{60};
};

struct UnitSpec {
    std::string description;          // the display name
    std::filesystem::path executable; // absolute
    std::vector<std::string> arguments = {};
    EnvironmentList environment = {};
    RestartPolicy restart = {};
};

// The unit file's text. Throws std::invalid_argument when the executable is not absolute, a text
// holds a control character, or a variable's name is not one.
std::string unitFileText(const UnitSpec& unit);

} // namespace corvane::service
