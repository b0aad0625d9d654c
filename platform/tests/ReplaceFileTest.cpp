/*
 * Tests ReplaceFileAtomically, FileReplacement and RemoveAbandonedStagingFiles. One table-driven
 * test runs every kind of target (files, links, folders, devices, pipes, blocked or missing
 * folders) with and without writeIntoDevices, and checks the result, errno, what stands at the
 * path afterwards, where the content went and that no stray file remains. Further tests cover the
 * permissions kept or asked for and the owner-only staging file, committing content written into
 * the staging file by name or abandoning it, and removing staging files named
 * ".<target>.new-<pid>-<n>" whose process has ended.
 */
#include "platform/paths/ReplaceFile.h"

#include "platform/paths/FileDescriptor.h"
#include "support/DeviceNode.h"
#include "support/TempDir.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace corvane::platform;
using corvane::test::readFile;
using corvane::test::SafeCharacterDevice;
using corvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// More than a pipe holds at once, so writing into one takes several rounds.
const std::string kContent = [] {
    // Appends numbered lines until the text reaches 200000 bytes.
    std::string text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}();

// What stands at a path, without following a link.
enum class Kind { Missing, File, Link, Folder, CharDevice, Pipe };

// lstat is used so a link is reported as Link rather than as what it points to; sockets, block
// devices and failed lookups all come back as Missing.
Kind KindAt(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISREG(st.st_mode)) return Kind::File;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISCHR(st.st_mode)) return Kind::CharDevice;
    if (S_ISFIFO(st.st_mode)) return Kind::Pipe;
    return Kind::Missing;
}

// Reads a named pipe on a thread of its own until its writer closes it.
class PipeReader {
public:
    explicit PipeReader(fs::path pipe) : pipe_(std::move(pipe)) {
        thread_ = std::thread([this] {
            // Opening a pipe for reading blocks until some writer opens it, so this thread waits
            // here until ReplaceFileAtomically or Finish opens the write end.
            const FileDescriptor fd(::open(pipe_.c_str(), O_RDONLY | O_CLOEXEC));
            char buffer[8192];
            ssize_t n;
            // A read of 0 means every writer has closed; a negative read is simply retried.
            while (fd.get() >= 0 && (n = ::read(fd.get(), buffer, sizeof buffer)) != 0)
                if (n > 0) received_.append(buffer, static_cast<size_t>(n));
            done_ = true;
        });
    }
    // What came through; a writer that never came is stood in for by an empty one.
    std::string Finish() {
        // If no writer ever came, the reader is still blocked in open. A non-blocking write open
        // succeeds only once that reader's open is under way, so it is retried every 5 ms, and
        // closing it at the end of the scope gives the reader end-of-file.
        while (!done_) {
            const FileDescriptor fd(::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            if (fd.get() < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else
                break;
        }
        // Joining before returning received_ ensures the thread has stopped appending to it.
        thread_.join();
        return received_;
    }

private:
    fs::path pipe_;
    std::thread thread_;
    std::string received_;
    std::atomic<bool> done_{false};
};

struct Outcome {
    bool written;
    // Left at 0 for a successful outcome, so {true} reads as written with no errno.
    int error = 0; // errno when not written
};

struct Case {
    const char* name;
    // Makes what the writer is given in `dir`; empty when the case cannot be set up here.
    std::function<fs::path(const TempDir& dir)> setUp;
    Outcome plain;       // without writing into devices
    Outcome intoDevices; // with
    Kind kindAfter;      // what stands at the given path afterwards
    // Where the content must be found afterwards (relative to the folder), when a file got it.
    const char* contentAt = nullptr;
    bool piped = false; // a reader on the pipe must receive the content
};

} // namespace

TEST(ReplaceFile, OneRuleForEveryKindOfTarget) {
    // Root ignores folder permissions, so the read-only folder case cannot fail as expected and is
    // skipped.
    const bool root = ::geteuid() == 0;
    // Links keep standing after a write, with the content going to the final file they lead to,
    // even when the chain mixes absolute and relative links or its end does not exist yet; folders
    // fail with EISDIR; devices and pipes fail with EINVAL unless writing into devices is on, and
    // a device that takes no bytes then fails with ENOSPC.
    const Case cases[] = {
        {"regular file",
         [](const TempDir& d) { return d.write("old.txt", "old"); },
         {true},
         {true},
         Kind::File,
         "old.txt"},
        {"new file",
         [](const TempDir& d) { return d / "new.txt"; },
         {true},
         {true},
         Kind::File,
         "new.txt"},
        {"link to a file",
         [](const TempDir& d) {
             d.write("real.txt", "old");
             fs::create_symlink("real.txt", d / "link.txt");
             return d / "link.txt";
         },
         {true},
         {true},
         Kind::Link,
         "real.txt"},
        {"dangling link",
         [](const TempDir& d) {
             fs::create_directory(d / "sub");
             fs::create_symlink("sub/later.txt", d / "link.txt");
             return d / "link.txt";
         },
         {true},
         {true},
         Kind::Link,
         "sub/later.txt"},
        {"link to a link to a file",
         [](const TempDir& d) {
             d.write("real.txt", "old");
             fs::create_symlink(d / "real.txt", d / "first.txt");
             fs::create_symlink("first.txt", d / "second.txt");
             return d / "second.txt";
         },
         {true},
         {true},
         Kind::Link,
         "real.txt"},
        {"link to a folder",
         [](const TempDir& d) {
             fs::create_directory(d / "folder");
             fs::create_symlink("folder", d / "link");
             return d / "link";
         },
         {false, EISDIR},
         {false, EISDIR},
         Kind::Link},
        {"folder",
         [](const TempDir& d) {
             fs::create_directory(d / "folder");
             return d / "folder";
         },
         {false, EISDIR},
         {false, EISDIR},
         Kind::Folder},
        {"character device",
         [](const TempDir& d) { return SafeCharacterDevice(d.path(), "null", 3); },
         {false, EINVAL},
         {true},
         Kind::CharDevice},
        {"character device that takes no bytes",
         [](const TempDir& d) { return SafeCharacterDevice(d.path(), "full", 7); },
         {false, EINVAL},
         {false, ENOSPC},
         Kind::CharDevice},
        {"pipe with a reader",
         [](const TempDir& d) {
             if (::mkfifo((d / "pipe").c_str(), 0600) != 0) return fs::path();
             return d / "pipe";
         },
         {false, EINVAL},
         {true},
         Kind::Pipe,
         nullptr,
         true},
        {"read-only folder",
         [root](const TempDir& d) {
             if (root) return fs::path(); // the permission does not hold for root
             const auto file = d.write("locked/old.txt", "old");
             fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec);
             return file;
         },
         {false, EACCES},
         {false, EACCES},
         Kind::File,
         "locked/old.txt"},
        {"missing folder",
         [](const TempDir& d) { return d / "nowhere/new.txt"; },
         {false, ENOENT},
         {false, ENOENT},
         Kind::Missing},
    };

    // Every case runs in both modes, each in a fresh TempDir, so no case sees another's files.
    for (const bool intoDevices : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (intoDevices ? ", into devices" : ", plain"));
            TempDir dir;
            const fs::path path = c.setUp(dir);
            if (path.empty()) {
                std::printf("skipped (cannot be set up here): %s\n", c.name);
                continue;
            }
            // Snapshot of every entry before the write, to spot afterwards any file the writer
            // created and left behind.
            std::set<std::string> before;
            for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
                before.insert(entry.path().string());
            const Outcome expected = intoDevices ? c.intoDevices : c.plain;

            std::optional<PipeReader> reader;
            // The reader must be running before the write, since the writer then opens the pipe
            // and needs a reader on the other end.
            if (c.piped) reader.emplace(path);
            ReplaceFileOptions options;
            options.writeIntoDevices = intoDevices;
            std::string error;
            // Cleared so that an errno left by setup cannot pass for the writer's failure.
            errno = 0;
            const bool written = ReplaceFileAtomically(path.string(), kContent, error, options);
            // Taken at once, before Finish and the checks below can change errno.
            const int err = errno;
            const std::string received = reader ? reader->Finish() : std::string();

            EXPECT_EQ(written, expected.written) << error;
            if (!expected.written) {
                EXPECT_EQ(err, expected.error) << error;
                EXPECT_FALSE(error.empty());
            }
            EXPECT_EQ(KindAt(path), c.kindAfter);
            if (c.contentAt) {
                const std::string content = readFile(dir / c.contentAt);
                // A failed write must leave the old content; the new-file cases only set contentAt
                // where they succeed.
                EXPECT_EQ(content, expected.written ? kContent : std::string("old"));
            }
            if (c.piped) {
                EXPECT_EQ(received, expected.written ? kContent : std::string());
            }
            // No staging file is left behind, and nothing but the target came into being.
            fs::permissions(dir.path(), fs::perms::owner_all);
            if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::owner_all);
            // Every entry must have been there before, or be the file that received the content.
            for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
                EXPECT_TRUE(before.count(entry.path().string()) ||
                            (c.contentAt && entry.path() == dir / c.contentAt))
                    << "left behind: " << entry.path();
        }
    }
}

// Checks that replacing a file keeps its old permissions unless a mode is asked for, and that the
// staging file is created owner-only.
TEST(ReplaceFile, PermissionsOfTheOldFileOrTheAskedOnesAndNeverWiderOnTheWay) {
    TempDir dir;
    const auto shared = dir.write("shared.txt", "old");
    fs::permissions(shared, fs::perms(0640));
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(shared.string(), "new", error)) << error;
    // With no mode given, the replaced file keeps the 0640 it had before.
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0640));

    ReplaceFileOptions ownerOnly;
    // An asked-for mode wins over the permissions of the file being replaced.
    ownerOnly.mode = 0600;
    ASSERT_TRUE(ReplaceFileAtomically(shared.string(), "secret", error, ownerOnly)) << error;
    EXPECT_EQ(fs::status(shared).permissions(), fs::perms(0600));

    // A staging file is owner-only from the start, whatever the final permissions.
    auto file = FileReplacement::Begin((dir / "late.txt").string(), error);
    ASSERT_TRUE(file) << error;
    // Begin creates the staging file at once, with mode 0600 before any content is written.
    EXPECT_EQ(fs::status(file->StagingPath()).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::path(file->Target()), dir / "late.txt");
}

// Checks that content written into the staging file through its name is what Commit puts in place,
// and that an abandoned FileReplacement leaves neither the target changed nor a staging file
// behind.
TEST(ReplaceFile, ContentWrittenByNameIsCommittedAndAnAbandonedOneLeavesNoTrace) {
    TempDir dir;
    const auto target = dir.write("doc.pdf", "old");
    std::string error;
    {
        auto file = FileReplacement::Begin(target.string(), error);
        ASSERT_TRUE(file) << error;
        // Another writer opens the staging file by its name, as a library that takes a path does.
        std::FILE* out = std::fopen(file->StagingPath().c_str(), "wb");
        ASSERT_TRUE(out);
        std::fputs("new", out);
        std::fclose(out);
        // Until Commit, the target keeps its old content.
        EXPECT_EQ(readFile(target), "old");
        ASSERT_TRUE(file->Commit(error)) << error;
        // A second Commit on the same replacement fails.
        EXPECT_FALSE(file->Commit(error)); // once only
    }
    EXPECT_EQ(readFile(target), "new");
    {
        auto file = FileReplacement::Begin(target.string(), error);
        ASSERT_TRUE(file);
        // Written through the descriptor, then dropped without Commit at the end of the block.
        ASSERT_EQ(::write(file->Descriptor(), "half", 4), 4);
    }
    EXPECT_EQ(readFile(target), "new");
    // Only the target remains, so the abandoned staging file was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Checks that RemoveAbandonedStagingFiles removes the staging files of the listed targets whose
// process has ended, and keeps those of live processes, names without a pid and files for other
// targets.
TEST(ReplaceFile, StagingFilesOfEndedProcessesAreRemovedOthersKept) {
    TempDir dir;
    const auto target = dir.write("metajobs.xml", "<Jobs/>");
    // A process that has ended: a child that is gone and reaped.
    const pid_t gone = ::fork();
    // The child ends at once, and waitpid reaps it, so its pid no longer names a process.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // One that has ended but is not reaped yet, as a service killed a moment ago may be.
    const pid_t zombie = ::fork();
    if (zombie == 0) ::_exit(0);
    ASSERT_GT(zombie, 0);
    siginfo_t info{};
    // WNOWAIT waits for the child to exit without reaping it, so its pid still names a zombie,
    // which must count as ended.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    const std::string dead = ".metajobs.xml.new-" + std::to_string(gone) + "-3";
    const std::string ended = ".metajobs.xml.new-" + std::to_string(zombie) + "-0";
    // The parent of the test process is still running, so this staging file must be kept.
    const std::string alive = ".metajobs.xml.new-" + std::to_string(::getppid()) + "-0";
    for (const auto& name : {dead, ended, alive, std::string(".metajobs.xml.new-notapid"),
                             std::string(".other.xml.new-") + std::to_string(gone) + "-1"})
        dir.write(name, "partial");
    std::string error;
    // This process's own staging file for the target is live and must survive.
    auto ours = FileReplacement::Begin(target.string(), error);
    ASSERT_TRUE(ours);

    const auto removed =
        RemoveAbandonedStagingFiles({target.string(), (dir / "missing.xml").string()});
    ::waitpid(zombie, nullptr, 0);
    // Exactly the gone child's and the zombie's files are reported as removed.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(fs::exists(dir / dead));
    EXPECT_FALSE(fs::exists(dir / ended));
    EXPECT_TRUE(fs::exists(dir / alive));
    EXPECT_TRUE(fs::exists(ours->StagingPath()));
    EXPECT_EQ(readFile(target), "<Jobs/>");
}
