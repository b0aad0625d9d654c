// word-convert-bench: a large Word document through the whole system, timed stage by stage.
//
// Generates a document of 300 pages with 1,000 hyperlinks, a three-level table of contents and
// 200 comments (sizes can be changed), converts it with `corvane convert` in a private
// installation (its own registry, data, spool and session bus) and prints the time of each stage
// as the launcher reports it (opening and laying out, reading the structure, printing, the
// service's conversion), the peak memory of the launcher (Office host and converter) and of the
// conversion service, and what the PDF carries. When soffice is installed it converts the same
// file with `soffice --headless --convert-to pdf` and prints the same figures beside ours.
//
// Usage: word-convert-bench [--pages N] [--links N] [--comments N] [--keep DIR]

#include "CORVANE/converters/tests/WordFixtures.h"
#include "HostTestSupport.h"
#include "PdfContent.h"
#include "platform/shell/RunProgram.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPrinterGuid = "{BBD3CCB6-C626-4985-A741-8738323D2536}";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The peak resident memory of a running process in MB (VmHWM), 0 when it is gone.
double PeakMegabytes(pid_t pid) {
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
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == executable) found.push_back(std::stoi(name));
    }
    return found;
}

struct Run {
    int status = -1;
    double seconds = 0;
    double peakMegabytes = 0;         // the largest of the process and the descendants it waited for
    double servicePeakMegabytes = 0;  // the conversion service
    std::vector<std::pair<double, std::string>> lines; // output lines and when they came
};

// Runs `argv` with `environment`, its output through a pipe read line by line with the time of
// each line; watches the peak memory of the processes running `watched` meanwhile.
Run Execute(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const fs::path& watched = {}) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
        const int ready = ::poll(&p, 1, 20);
        if (!watched.empty())
            for (pid_t service : ProcessesOf(watched))
                run.servicePeakMegabytes = std::max(run.servicePeakMegabytes, PeakMegabytes(service));
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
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
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The largest of the process and the descendants it waited for.
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    return run;
}

// When the first line holding `text` came; -1 when none did.
double LineTime(const Run& run, const std::string& text) {
    for (const auto& [at, line] : run.lines)
        if (line.find(text) != std::string::npos) return at;
    return -1;
}

struct Structure {
    size_t pages = 0, links = 0, outline = 0, comments = 0, revisions = 0, footnotes = 0, fields = 0;
};

Structure StructureOf(const fs::path& pdf) {
    Structure s;
    const test::pdf::Content content = test::pdf::Read(pdf);
    s.pages = content.pageSizes.size();
    s.links = content.links.size();
    s.outline = content.outline.size();
    for (const auto& note : content.notes) {
        if (note.icon == "Comment") ++s.comments;
        if (note.icon == "Help") ++s.revisions;
        if (note.icon == "Note") ++s.footnotes;
    }
    s.fields = content.fields.size();
    return s;
}

void PrintStructure(const char* who, const Structure& s) {
    std::printf("  %-12s %5zu pages, %5zu links, %4zu outline entries, %4zu notes (comments %zu, changes %zu, "
                "footnotes %zu), %zu form fields\n",
                who, s.pages, s.links, s.outline, s.comments + s.revisions + s.footnotes, s.comments,
                s.revisions, s.footnotes, s.fields);
}

// Counts the comments LibreOffice keeps: its notes are text annotations without an icon name.
Structure StructureOfTheirs(const fs::path& pdf) {
    Structure s = StructureOf(pdf);
    const test::pdf::Content content = test::pdf::Read(pdf);
    s.comments = 0;
    for (const auto& note : content.notes)
        if (note.icon != "Help" && note.icon != "Note") ++s.comments;
    return s;
}

int Usage() {
    std::fprintf(stderr, "Usage: word-convert-bench [--pages N] [--links N] [--comments N] [--keep DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int pages = 300, links = 1000, comments = 200;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: word-convert-bench [--pages N] [--links N] [--comments N] [--keep DIR]\n"
                        "Converts a generated Word document end to end and prints the time of each stage,\n"
                        "the peak memory and what the PDF carries, beside soffice when it is installed.\n"
                        "--keep DIR keeps the document and both PDFs in DIR.\n");
            return 0;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--pages") pages = std::stoi(value);
        else if (arg == "--links") links = std::stoi(value);
        else if (arg == "--comments") comments = std::stoi(value);
        else if (arg == "--keep") keep = value;
        else return Usage();
    }

    serv::testing::HostInstallation host;
    const fs::path bin = host.Root() / "bin";
    for (const char* file : {CORVANE_LAUNCHER, CORVANE_MODULE_FILE, CORVANE_REGSVR, VESK_PRINTER})
        fs::copy_file(file, bin / fs::path(file).filename());
    fs::create_directories(host.Root() / "home");
    std::vector<std::string> environment = host.Environment();
    auto setup = [&](std::vector<std::string> argv) {
        const Run run = Execute(argv, environment);
        if (run.status != 0) {
            std::fprintf(stderr, "word-convert-bench: %s failed\n", argv[0].c_str());
            std::exit(1);
        }
    };
    setup({host.Executable().string(), "-RegServer"});
    setup({(bin / "corvane-regsvr").string(), (bin / "CORVANE.so").string()});
    setup({(bin / "vesk-printer").string(), "add", "corvane PDF", "--guid", kPrinterGuid, "--notify",
           "corvaneserv.VeskNotify"});

    const fs::path work = keep.empty() ? host.Root() / "work" : keep;
    fs::create_directories(work);
    const fs::path document = work / "large.docx";
    const auto generated = Clock::now();
    converters::testing::LargeDocument(pages, links, comments).save(document);
    std::printf("Document: %d pages, %d hyperlinks, a three-level table of contents, %d comments: %s (%.1f MB, "
                "written in %.2f s)\n",
                pages, links, comments, document.c_str(), fs::file_size(document) / 1e6,
                Seconds(Clock::now() - generated));

    const fs::path ours = work / "ours.pdf";
    const Run run = Execute({(bin / "corvane").string(), "convert", document.string(), "-o", ours.string(), "-t",
                             "1200"},
                            environment, host.Executable());
    if (run.status != 0 || !fs::exists(ours)) {
        std::fprintf(stderr, "word-convert-bench: the conversion failed:\n");
        for (const auto& [at, line] : run.lines)
            std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    const double reading = LineTime(run, "Reading"), printing = LineTime(run, "Printing");
    // The launcher says it waits only when the PDF is not there yet when printing has ended.
    double waiting = LineTime(run, "waiting for the conversion service");
    if (waiting < 0) waiting = run.seconds;
    std::printf("\ncorvane convert, end to end: %.2f s\n", run.seconds);
    std::printf("  open and lay out the document (and start the bus): %6.2f s\n", reading);
    std::printf("  import: structure collected, meta-job built     %6.2f s\n", printing - reading);
    std::printf("  print: marker, pages spooled to the printer      %6.2f s\n", waiting - printing);
    std::printf("  service conversion: PDF built and saved          %6.2f s\n", run.seconds - waiting);
    std::printf("  peak memory: launcher with Office host and converter %.0f MB, conversion service %.0f MB\n",
                run.peakMegabytes, run.servicePeakMegabytes);
    std::printf("\nWhat the PDFs carry:\n");
    PrintStructure("corvane", StructureOf(ours));

    const std::string soffice = platform::findOnPath("soffice");
    if (soffice.empty()) {
        std::printf("  (soffice is not installed: no comparison)\n");
        return 0;
    }
    // A profile of its own, made by a first conversion that is not timed.
    test::TempDir office;
    const std::string profile = "-env:UserInstallation=file://" + (office / "profile").string();
    const fs::path warmUp = office / "warm-up.docx";
    converters::testing::FivePages().save(warmUp);
    Execute({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir", (office / "warm").string(),
             warmUp.string()},
            environment);
    const fs::path theirsFolder = office / "out";
    const Run theirs = Execute({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir",
                                theirsFolder.string(), document.string()},
                               environment);
    const fs::path theirsPdf = theirsFolder / "large.pdf";
    if (theirs.status != 0 || !fs::exists(theirsPdf)) {
        std::printf("  soffice failed to convert the document\n");
        return 0;
    }
    PrintStructure("soffice", StructureOfTheirs(theirsPdf));
    if (!keep.empty()) fs::copy_file(theirsPdf, work / "soffice.pdf", fs::copy_options::overwrite_existing);
    std::printf("\nsoffice --headless --convert-to pdf: %.2f s, peak memory %.0f MB\n", theirs.seconds,
                theirs.peakMegabytes);
    std::printf("corvane convert is %.1f times as fast end to end (target: 3)\n", theirs.seconds / run.seconds);
    return 0;
}
