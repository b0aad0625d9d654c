#pragma once
// What the end-to-end benchmarks share: their options, the private installation they convert in,
// a program run timed with its output lines and peak memory, and soffice converting the same
// document for comparison.

#include "Installation.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test::bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

// Reads the command line: `--NAME N` for each of `numbers`, `--keep DIR` into `keep`, `--help`
// (or -h) printing `usage` and `help`. An exit status when the program is to stop there (0 after
// the help, 2 after a wrong option), none to go on.
struct NumberOption {
    const char* name; // with its dashes
    int* value;
};
std::optional<int> ReadOptions(int argc, char** argv, const char* usage, const char* help,
                               const std::vector<NumberOption>& numbers, std::filesystem::path& keep);

// A private installation with everything registered, and the folder the documents and PDFs go
// to: `keep`, or one inside the installation. None when no session bus can be started (after
// saying so as `program`).
struct Workplace {
    e2e::Installation installation;
    std::filesystem::path work;
};
std::unique_ptr<Workplace> Install(const char* program, const std::filesystem::path& keep);

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMegabytes = 0;        // the largest of the process and the descendants it waited for
    double watchedPeakMegabytes = 0; // the largest process running the watched executable
    std::vector<std::pair<double, std::string>> lines; // output lines and when they came
};

// Runs `argv` with `environment`, its output through a pipe read line by line with the time of
// each line; watches the peak memory of the processes running `watched` meanwhile.
Run Execute(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::filesystem::path& watched = {});

// When the first line holding `text` came; -1 when none did.
double LineTime(const Run& run, const std::string& text);

// soffice converting `document` with `environment`, into `folder`: a first conversion of
// `warmUp`, not timed, makes its profile there; then `document`'s, timed. None when soffice is not
// installed (after saying so).
struct SofficeRun {
    Run run;
    std::filesystem::path pdf; // empty when no PDF came
};
std::optional<SofficeRun> ConvertWithSoffice(const std::filesystem::path& document,
                                             const std::filesystem::path& warmUp,
                                             const std::vector<std::string>& environment,
                                             const std::filesystem::path& folder);

// soffice's time and peak memory and how many times as fast `oursSeconds` is.
void PrintComparison(const Run& theirs, double oursSeconds);

} // namespace corvane::test::bench
