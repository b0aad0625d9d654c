/*
 * Builds the name, folder and text of a service's systemd user unit. unitNameFor escapes a service
 * name into a unit file name, and userUnitFolder picks the folder from XDG_CONFIG_HOME or HOME.
 * unitFileText checks a UnitSpec and writes the [Unit] and [Service] sections, quoting each
 * ExecStart word through quoteExecWord and each Environment line through escapeSpecifiers. Input
 * that could break a line of the file is refused with std::invalid_argument rather than escaped.
 */
#include "platform/service/SystemdUnit.h"

#include "platform/shell/EnvironmentName.h"

#include <cstdlib>
#include <stdexcept>

namespace corvane::service {
namespace {

// Longest unit name accepted, counting the suffix: 248 name bytes plus the 8 bytes of ".service"
// make exactly 256.
constexpr size_t kUnitNameMax = 256;

bool hasControl(std::string_view text) {
    // Bytes below 0x20 (tab, line feed and the like) and DEL count; the cast keeps bytes of 0x80
    // and above, negative as char, from being taken for controls.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

void checkNoControl(std::string_view text, const char* what) {
    if (hasControl(text))
        throw std::invalid_argument(std::string(what) + " holds a control character");
}

// Doubles "%" so that systemd takes it literally instead of as a specifier.
std::string escapeSpecifiers(std::string_view text) {
    // Example: "100%" becomes "100%%".
    std::string out;
    for (const char c : text) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

} // namespace

std::filesystem::path userUnitFolder() {
    // An empty XDG_CONFIG_HOME is treated as unset and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "systemd" / "user";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "systemd" / "user";
    return {};
}

std::string unitNameFor(std::string_view serviceName) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < serviceName.size(); ++i) {
        const auto c = static_cast<unsigned char>(serviceName[i]);
        // "." is kept only after the first byte, so a leading dot is escaped and the unit name
        // never starts with one.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' ||
                           (c == '.' && i > 0);
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            // Each escaped byte becomes four characters, e.g. a space gives "\x20" and the two
            // UTF-8 bytes of "ü" give "\xc3\xbc".
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    out += ".service";
    // The length test runs after escaping and suffixing, so escapes count: 249 "x" reach 257 bytes
    // and yield an empty name.
    if (serviceName.empty() || out.size() > kUnitNameMax) return {};
    return out;
}

std::string quoteExecWord(std::string_view word) {
    // Checked before quoting because a line break would end the ExecStart= setting and let the
    // rest be read as another.
    checkNoControl(word, "a command word");
    std::string out = "\"";
    for (const char c : word) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '%':
            out += "%%";
            break;
        case '$':
            out += "$$";
            break;
        default:
            out.push_back(c);
        }
    }
    out += '"';
    return out;
}

std::string unitFileText(const UnitSpec& unit) {
    if (!unit.executable.is_absolute())
        throw std::invalid_argument("the service's executable must be an absolute path");
    checkNoControl(unit.description, "the service's display name");
    // The executable is quoted like the arguments, so a path with spaces stays one word.
    std::string exec = quoteExecWord(unit.executable.string());
    for (const auto& argument : unit.arguments)
        exec += ' ' + quoteExecWord(argument);

    std::string text;
    text += "# Written by the service's registration and removed by its unregistration.\n";
    text += "[Unit]\n";
    text += "Description=" + escapeSpecifiers(unit.description) + "\n";
    text += "Wants=dbus.socket\n";
    text += "After=dbus.socket\n";
    // The start limit is written here, inside [Unit], before the [Service] header is added; the
    // Restart settings come later, inside [Service].
    if (unit.restart.onFailure) {
        text += "StartLimitIntervalSec=" + std::to_string(unit.restart.interval.count()) + "\n";
        text += "StartLimitBurst=" + std::to_string(unit.restart.burst) + "\n";
    }
    text += "\n[Service]\n";
    text += "Type=notify\n";
    text += "NotifyAccess=main\n";
    text += "ExecStart=" + exec + "\n";
    for (const auto& [name, value] : unit.environment) {
        if (!platform::IsEnvironmentName(name))
            throw std::invalid_argument("not a variable's name: " + name);
        checkNoControl(value, "a variable's value");
        // Quoted as one assignment; "$" is not expanded in Environment=, specifiers are.
        std::string assignment = "\"";
        // Specifiers are doubled first, then backslashes and quotes get a backslash: NAME with
        // value 5%"x becomes "NAME=5%%\"x".
        for (const char c : escapeSpecifiers(name + "=" + value)) {
            if (c == '\\' || c == '"') assignment.push_back('\\');
            assignment.push_back(c);
        }
        text += "Environment=" + assignment + "\"\n";
    }
    // With onFailure false none of the four restart and start-limit lines are written.
    if (unit.restart.onFailure) {
        text += "Restart=on-failure\n";
        text += "RestartSec=" + std::to_string(unit.restart.delay.count()) + "\n";
    }
    return text;
}

} // namespace corvane::service
