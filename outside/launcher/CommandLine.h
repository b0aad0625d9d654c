#pragma once
// The launcher's command lines:
//   corvane /word|/excel|/powerpoint FILE     (the file manager's start: the wizard)
//   corvane convert [OPTIONS] FILE...          (unattended, for people and scripts)
//   corvane --help | --version

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::launcher {

enum class Mode { Help, Version, Wizard, Convert };

struct CommandLine {
    Mode mode = Mode::Help;
    // Wizard: the host switch ("word", "excel", "powerpoint") and the file.
    int wizardKind = 0; // 0 Word, 1 Excel, 2 PowerPoint
    std::vector<std::string> files;
    // Convert.
    std::string output;    // -o FILE (one input)
    std::string outdir;    // --outdir DIR
    std::string profile;   // --profile NAME
    std::string pages;     // --pages RANGE
    std::string openPassword, permissionsPassword, documentPassword;
    std::chrono::seconds timeout{120};
    bool quiet = false;
};

// Thrown for a command line that does not parse; the text says what is wrong, in one line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
const char* UsageText();

} // namespace corvane::launcher
