/*
 * Helpers for benchmark programs that time conversions and measure their memory. ReadOptions
 * parses the command line into caller-owned values, and Install registers an installation and
 * prepares a work folder. Execute spawns a program with stdout and stderr on one pipe, timestamps
 * each output line and samples the peak memory of processes running a watched executable. LineTime
 * finds when a line appeared. ConvertWithSoffice and PrintComparison time the same document
 * through soffice and print how the two compare.
 */
#include "BenchRun.h"

#include "platform/shell/RunProgram.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvane::test::bench {

namespace {

// The peak resident memory of a running process in MB (VmHWM), 0 when it is gone.
double PeakMegabytes(pid_t pid) {
    // A status line such as "VmHWM:   204800 kB" gives 204800 from stod, which skips the leading
    // blanks and stops before " kB", and 200 MB after dividing by 1024; an unreadable file yields
    // 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The processes running `executable`.
std::vector<pid_t> ProcessesOf(const fs::path& executable) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        // Links that cannot be read, such as those of other users' processes or of processes that
        // have just exited, are skipped; the path has to match exactly.
        if (!error && exe == executable) found.push_back(std::stoi(name));
    }
    return found;
}

} // namespace

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Returns 0 after printing help, 2 on a usage error and nullopt when the program should go on.
// Every option takes a value: with a NumberOption named "--runs", "--runs 5" stores 5 through its
// pointer, and "--keep DIR" sets keep.
std::optional<int> ReadOptions(int argc, char** argv, const char* usage, const char* help,
                               const std::vector<NumberOption>& numbers, fs::path& keep) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n%s", usage, help);
            return 0;
        }
        const auto number = std::find_if(numbers.begin(), numbers.end(),
                                          [&](const NumberOption& option) { return arg == option.name; });
        // An option with no value after it, or an unknown option, is a usage error.
        if (i + 1 >= argc || (number == numbers.end() && arg != "--keep")) {
            std::fprintf(stderr, "%s\n", usage);
            return 2;
        }
        const std::string value = argv[++i];
        if (number != numbers.end()) *number->value = std::stoi(value);
        else keep = value;
    }
    return std::nullopt;
}

std::unique_ptr<Workplace> Install(const char* program, const fs::path& keep) {
    if (!e2e::HaveBus()) {
        std::fprintf(stderr, "%s: dbus-daemon is not installed\n", program);
        return nullptr;
    }
    auto place = std::make_unique<Workplace>();
    place->installation.Register();
    // An empty keep path puts the work inside the installation's root; otherwise the given folder
    // is used.
    place->work = keep.empty() ? place->installation.Root() / "work" : keep;
    fs::create_directories(place->work);
    return place;
}

Run Execute(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const fs::path& watched) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout and stderr share the write end, so the lines keep the order in which they were
    // written.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args, env;
    std::vector<std::string> a = argv, e = environment;
    for (auto& s : a)
        args.push_back(s.data());
    args.push_back(nullptr);
    for (auto& s : e)
        env.push_back(s.data());
    env.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    std::string pending;
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // The 20 ms timeout lets the watched processes be sampled even while no output comes.
        const int ready = ::poll(&p, 1, 20);
        if (!watched.empty())
            for (pid_t process : ProcessesOf(watched))
                run.watchedPeakMegabytes = std::max(run.watchedPeakMegabytes, PeakMegabytes(process));
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        // End of file comes only after every process holding the write end, including any
        // descendants that inherited it, has closed it.
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        // Both \r and \n end a line, so progress rewritten with \r shows up as separate lines;
        // empty pieces such as the \n after a \r are dropped.
        for (size_t end; (end = pending.find_first_of("\r\n")) != std::string::npos;) {
            if (end > 0) run.lines.emplace_back(Seconds(Clock::now() - start), pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = Seconds(Clock::now() - start);
    // Any exit that is not normal, such as death by a signal, becomes -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The largest of the process and the descendants it waited for.
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    return run;
}

// Returns the seconds since the start at which the first line containing text appeared, or -1 when
// no line contains it.
double LineTime(const Run& run, const std::string& text) {
    for (const auto& [at, line] : run.lines)
        if (line.find(text) != std::string::npos) return at;
    return -1;
}

std::optional<SofficeRun> ConvertWithSoffice(const fs::path& document, const fs::path& warmUp,
                                             const std::vector<std::string>& environment, const fs::path& folder) {
    const std::string soffice = platform::findOnPath("soffice");
    if (soffice.empty()) {
        std::printf("  (soffice is not installed: no comparison)\n");
        return std::nullopt;
    }
    // A profile of its own, made by a first conversion that is not timed.
    const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    // This run's status and PDF are not checked; it only prepares the profile that the timed run
    // then reuses.
    Execute({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir", (folder / "warm").string(),
             warmUp.string()},
            environment);
    SofficeRun theirs;
    theirs.run = Execute({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir",
                          (folder / "out").string(), document.string()},
                         environment);
    // soffice names the PDF after the document, so report.docx becomes out/report.pdf.
    theirs.pdf = folder / "out" / (document.stem().string() + ".pdf");
    if (theirs.run.status != 0 || !fs::exists(theirs.pdf)) {
        std::printf("  soffice failed to convert the document\n");
        return std::nullopt;
    }
    return theirs;
}

void PrintComparison(const Run& theirs, double oursSeconds) {
    std::printf("soffice --headless --convert-to pdf: %.2f s, peak memory %.0f MB\n", theirs.seconds,
                theirs.peakMegabytes);
    // soffice taking 6.0 s against 2.0 s prints 3.0.
    std::printf("corvane convert is %.1f times as fast end to end (target: 3)\n", theirs.seconds / oursSeconds);
}

} // namespace corvane::test::bench
