#include "ConvFixtures.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::conv::testing;

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Under the leak checker, the font libraries' process-wide caches are not the front end's.
void suppressLibraryLeaks() {
    static test::ScopedEnv leaks("LSAN_OPTIONS", "suppressions=" CORVANE_CONV_LEAK_SUPPRESSIONS
                                                 ":print_suppressions=0");
}

// Runs the front end with `args`, capturing both output streams: standard output into a file,
// or with `pipedOutput` into a pipe that this process reads as the front end writes.
Outcome run(const test::TempDir& dir, std::vector<std::string> args, bool pipedOutput = false) {
    suppressLibraryLeaks();
    args.insert(args.begin(), CORVANE_CONV_CLI);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipedOutput && pipe2(pipeEnds, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    Outcome o;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
        char buffer[8192];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            o.out.append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
    }
    if (started) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    if (pipeEnds[0] < 0) o.out = test::readFile(out);
    o.err = test::readFile(err);
    return o;
}

// What stands in `folder` (names only), so that a run can be shown to have added nothing.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The pages of a PDF received as bytes; 0 when they are no PDF.
size_t pagesOf(const test::TempDir& dir, const std::string& bytes) {
    if (bytes.compare(0, 5, "%PDF-") != 0) return 0;
    const auto copy = dir.write("received.pdf", bytes);
    const size_t pages = SavedPdf(copy.string()).pages().size();
    fs::remove(copy);
    return pages;
}

} // namespace

TEST(FrontEnd, WritesThePdfFromPagesOrAJobFolder) {
    test::TempDir dir;
    const auto pages = standardPages(3);
    const std::string target = (dir / "from meta.pdf").string();
    const fs::path meta =
        dir.write("job.xml", metaJobTo(target, "<DocumentProperties Title='CLI'/>"));

    Outcome listed = run(dir, {meta.string(), pages[0], pages[1], pages[2]});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(SavedPdf(target).pages().size(), 3u);
    EXPECT_NE(listed.out.find(target), std::string::npos);

    // A spooled job folder, written by the virtual printer; -o wins over the meta-job's path.
    vesk::VirtualPrinter printer("{0F6B1A2C-3D4E-4F50-8A9B-C0D1E2F3A4B5}",
                                 vesk::SpoolFolder(dir / "spool"));
    auto job = printer.Start("doc");
    for (int i = 0; i < 2; ++i)
        job->AddPage(makePage());
    const std::string id = corvane::platform::toUtf8(job->Finish());
    auto spooled = vesk::SpoolFolder(dir / "spool").findJob(id);
    ASSERT_TRUE(spooled);
    const std::string other = (dir / "other.pdf").string();
    Outcome folder = run(dir, {"-o", other, meta.string(), spooled->folder.string()});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_EQ(SavedPdf(other).pages().size(), 2u);

    // The example job of the README converts with every section.
    const std::string example = (dir / "example.pdf").string();
    Outcome shipped = run(
        dir, {"-o", example, CORVANE_CONV_EXAMPLES "/meta-job.xml", CORVANE_CONV_EXAMPLES "/job"});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    SavedPdf examplePdf(example);
    EXPECT_EQ(examplePdf.pages().size(), 3u);
    EXPECT_EQ(examplePdf.outline(), "Annual report(Chapter two),Appendix");
    EXPECT_TRUE(examplePdf.pdf().isEncrypted());

    Outcome help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: corvane-conv [-o OUTPUT.pdf | -o -] META_JOB.xml PAGE.emf..."),
              std::string::npos);
}

TEST(FrontEnd, WritesIntoStandardOutputAndPipesWithoutReplacingThem) {
    test::TempDir dir;
    const auto pages = standardPages(2);
    const std::string meta =
        dir.write("job.xml", metaJobTo((dir / "unused.pdf").string(), "")).string();
    // The front end's temporary files go here, so that it can be seen that none is left.
    test::TempDir temporary;
    test::ScopedEnv tmp("TMPDIR", temporary.path().string());

    // "-o -": the PDF on standard output, the summary on standard error.
    Outcome dash = run(dir, {"-o", "-", meta, pages[0], pages[1]}, true);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(pagesOf(dir, dash.out), 2u);
    EXPECT_NE(dash.err.find("standard output (2 pages)"), std::string::npos) << dash.err;
    EXPECT_TRUE(namesIn(temporary.path()).empty());

    // "-o /dev/stdout" (a link to the process's descriptor): written into the pipe, the link
    // stays a link, and the summary keeps out of the PDF's way. Where this process could rename
    // things in /dev (as root), a link of the test's own stands in for it, so that a front end
    // that replaced links could not damage the machine.
    fs::path standardOutput = "/dev/stdout";
    if (access("/dev", W_OK) == 0) {
        standardOutput = dir / "dev-stdout";
        fs::create_symlink("/proc/self/fd/1", standardOutput);
    }
    const std::set<std::string> beforeNamed = namesIn(dir.path());
    Outcome named = run(dir, {"-o", standardOutput.string(), meta, pages[0], pages[1]}, true);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(pagesOf(dir, named.out), 2u);
    EXPECT_NE(named.err.find(standardOutput.string() + " (2 pages)"), std::string::npos)
        << named.err;
    EXPECT_TRUE(fs::is_symlink(standardOutput));

    // A named pipe with a reader: the reader gets the PDF and the pipe stays a pipe.
    const fs::path fifo = dir / "pdf pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    Outcome piped = run(dir, {"-o", fifo.string(), meta, pages[0], pages[1]});
    // A front end that never opened the pipe must not leave the reader waiting.
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(pagesOf(dir, received), 2u);
    EXPECT_NE(piped.out.find(fifo.string() + " (2 pages)"), std::string::npos) << piped.out;
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Nothing else appeared beside the inputs, nor in the temporary folder.
    std::set<std::string> expected = beforeNamed;
    expected.insert({"stdout", "stderr", "pdf pipe"});
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_TRUE(namesIn(temporary.path()).empty());
    EXPECT_FALSE(fs::exists(dir / "unused.pdf"));
}

TEST(FrontEnd, RefusesBadInputWithAMessage) {
    test::TempDir dir;
    const auto pages = standardPages(1);
    const std::string out = (dir / "out.pdf").string();
    const std::string good = dir.write("good.xml", metaJobTo(out, "")).string();
    const std::string damaged = dir.write("damaged.emf", "not a metafile").string();
    fs::create_directories(dir / "empty folder");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "a meta-job and its pages are needed"},
        {{good}, 2, "a meta-job and its pages are needed"},
        {{"-x", good, pages[0]}, 2, "unknown option -x"},
        {{good, (dir / "nope.emf").string()}, 2, "page 1 is missing"},
        {{good, (dir / "empty folder").string()}, 2, "no job folder"},
        {{(dir / "none.xml").string(), pages[0]}, 2, "cannot read the meta-job"},
        {{dir.write("bad.xml", "<Job><Meta></Job>").string(), pages[0]}, 2, "not well-formed XML"},
        {{dir.write("root.xml", "<Root><Meta/></Root>").string(), pages[0]}, 2, "is no meta-job"},
        {{dir.write("nometa.xml", "<Job><PDF Path='x.pdf'/></Job>").string(), pages[0]},
         2,
         "is no meta-job"},
        {{dir.write("nopath.xml", "<Job><Meta/></Job>").string(), pages[0]},
         2,
         "names no output file"},
        {{"-o", (dir / "no such folder" / "x.pdf").string(), good, pages[0]}, 1, "cannot write"},
        {{"-o", (dir / "empty folder").string(), good, pages[0]}, 1, "is a folder"},
        {{good, damaged}, 1, "cannot write"}, // no page could be read: nothing to write
    };
    for (const Case& c : cases) {
        Outcome o = run(dir, c.args);
        EXPECT_EQ(o.status, c.status) << c.message << ": " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    // A device that fails the writes: the reason, with the file named once.
    Outcome full = run(dir, {"-o", "/dev/full", good, pages[0]});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "corvane-conv: cannot write /dev/full: No space left on device\n");
    // A damaged page among good ones is left out, with a warning.
    Outcome partial = run(dir, {good, pages[0], damaged});
    EXPECT_EQ(partial.status, 0) << partial.err;
    EXPECT_NE(partial.err.find("1 of 2 pages could not be read"), std::string::npos) << partial.err;
    EXPECT_EQ(SavedPdf(out).pages().size(), 1u);
}

TEST(FrontEnd, ShowsProgressOnATerminalOnly) {
    test::TempDir dir;
    const auto pages = standardPages(12);
    const std::string meta =
        dir.write("job.xml", metaJobTo((dir / "out.pdf").string(), "")).string();
    std::vector<std::string> args = {CORVANE_CONV_CLI, meta};
    args.insert(args.end(), pages.begin(), pages.end());

    // On a terminal: a line that counts the pages.
    suppressLibraryLeaks();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[1024];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("page 1 of 12"), std::string::npos) << shown;
    EXPECT_NE(shown.find("page 12 of 12"), std::string::npos) << shown;

    // Elsewhere: none.
    args.erase(args.begin());
    Outcome piped = run(dir, args);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err.find("page 1 of"), std::string::npos) << piped.err;
}
