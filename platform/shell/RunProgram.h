#pragma once
// Runs a program to its end and waits, with a time limit: the argument vector is passed as it is
// (no shell), the program runs in a process group of its own, its output is kept (up to a
// limit), and when the time is up the whole group is ended (SIGTERM, then SIGKILL).

#include <chrono>
#include <string>
#include <vector>

namespace corvane::platform {

struct RunOptions {
    std::chrono::milliseconds timeout{60000};
    std::string workingFolder;                  // empty: the caller's
    std::vector<std::string> environment;       // "NAME=value" entries added to the caller's
    size_t outputLimit = 64 * 1024;             // bytes of standard output and error kept
};

struct RunResult {
    bool started = false;  // false: the program could not be started (not found, not runnable)
    bool timedOut = false;
    int exitStatus = -1;   // the exit status, or -1 when ended by a signal
    std::string output;    // standard output and error together
};

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The full path of `program` on PATH (or the name itself when it holds a slash and is
// executable); empty when there is none.
std::string findOnPath(const std::string& program);

} // namespace corvane::platform
