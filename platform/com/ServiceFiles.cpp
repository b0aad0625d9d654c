/*
 * Writes and removes the D-Bus activation files that let the bus start a server program when a
 * client asks for the application's name or for a class's name. There is one ".service" file per
 * name, and each file carries the same Exec line. That line is built from single-quoted words,
 * with "/usr/bin/env" in front when there are variables to set. PrivateBusConfiguration builds a
 * session bus configuration that reads its activation files from the same folder by default.
 */
#include "platform/com/ServiceFiles.h"

#include "platform/com/BusNames.h"
#include "platform/paths/ReplaceFile.h"
#include "platform/shell/EnvironmentName.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace corvane::com {

namespace {

// Runs a program with variables added to its environment; part of every Debian system.
constexpr const char* kEnvProgram = "/usr/bin/env";

// Line breaks are rejected because the file is read line by line, and a break would end the Exec
// line early. For example, the word it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    if (word.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a line break cannot stand in an activation command: " + word);
    // Inside single quotes nothing is special; a quote itself closes, is escaped and reopens.
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
    std::string error;
    if (!platform::ReplaceFileAtomically(path.string(), text, error))
        throw std::runtime_error("cannot write the activation file " + path.string() + ": " + error);
}

// The application's name comes first, then one name per class in the given order.
std::vector<std::string> Names(const IID& appId, const std::vector<CLSID>& classes) {
    std::vector<std::string> names{BusNameForApp(appId)};
    for (const auto& c : classes)
        names.push_back(BusNameForClass(c));
    return names;
}

} // namespace

std::filesystem::path ActivationFolder() {
    std::filesystem::path base;
    // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative value falls back
    // to HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        throw std::runtime_error(
            "neither XDG_DATA_HOME nor HOME names a folder for activation files");
    return base / "dbus-1" / "services";
}

std::string ActivationCommand(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const ActivationEnvironment& environment) {
    std::string line;
    // The env prefix appears only when there are variables. For example, {A: "1"} with program /p
    // gives '/usr/bin/env' -- 'A=1' '/p'.
    if (!environment.empty()) {
        // "--" ends env's options, so no value can be taken for one.
        line = Quoted(kEnvProgram) + " --";
        for (const auto& [name, value] : environment) {
            // A bad name throws before any file is written, since every file is written after the
            // command is complete.
            if (!platform::IsEnvironmentName(name))
                throw std::invalid_argument("not a variable's name: " + name);
            line += " " + Quoted(name + "=" + value);
        }
        line += " ";
    }
    line += Quoted(program.string());
    for (const auto& a : arguments)
        line += " " + Quoted(a);
    return line;
}

void WriteActivationFiles(const IID& appId, const std::vector<CLSID>& classes,
                          const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, const std::string& systemdUnit,
                          const ActivationEnvironment& environment) {
    std::string exec = ActivationCommand(program, arguments, environment);
    // Same reason as in Quoted: a break would add lines to the file. An empty unit name leaves out
    // the SystemdService line entirely.
    if (systemdUnit.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a unit name holds a line break");
    const std::string unitLine =
        systemdUnit.empty() ? std::string() : "SystemdService=" + systemdUnit + "\n";
    auto folder = ActivationFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create the folder " + folder.string());
    // Each file is replaced on its own. A failure partway through leaves the earlier files in
    // place and throws.
    for (const auto& name : Names(appId, classes))
        WriteFileAtomically(folder / (name + ".service"),
                            "[D-BUS Service]\nName=" + name + "\nExec=" + exec + "\n" + unitLine);
}

std::string PrivateBusConfiguration(const std::string& listenAddress,
                                    const std::filesystem::path& serviceFolder) {
    // Only the three characters that matter in element text are escaped; quotes need no escaping
    // there.
    auto escaped = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out.push_back(c);
            }
        }
        return out;
    };
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>" +
           escaped(listenAddress) +
           "</listen>\n"
           "  <servicedir>" +
           escaped((serviceFolder.empty() ? ActivationFolder() : serviceFolder).string()) +
           "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

void RemoveActivationFiles(const IID& appId, const std::vector<CLSID>& classes) {
    auto folder = ActivationFolder();
    for (const auto& name : Names(appId, classes)) {
        std::error_code ec;
        // Removal errors are ignored, so a file that is already missing is not a failure.
        std::filesystem::remove(folder / (name + ".service"), ec);
    }
}

} // namespace corvane::com
