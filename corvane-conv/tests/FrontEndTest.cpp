#include "ConvFixtures.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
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

// Runs the front end with `args`, capturing both output streams.
Outcome run(const test::TempDir& dir, std::vector<std::string> args) {
    suppressLibraryLeaks();
    args.insert(args.begin(), CORVANE_CONV_CLI);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    Outcome o;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    posix_spawn_file_actions_destroy(&actions);
    o.out = test::readFile(out);
    o.err = test::readFile(err);
    return o;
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
    EXPECT_NE(help.out.find("usage: corvane-conv [-o OUTPUT.pdf] META_JOB.xml PAGE.emf..."),
              std::string::npos);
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
        {{good, damaged}, 1, "cannot write"}, // no page could be read: nothing to write
    };
    for (const Case& c : cases) {
        Outcome o = run(dir, c.args);
        EXPECT_EQ(o.status, c.status) << c.message << ": " << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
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
