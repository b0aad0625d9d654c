/*
 * Checks that a PdfWatcher reports a PDF renamed into place after the watch began, even one that
 * arrived before Wait was called. It also checks that the watcher ignores a file that was already
 * there and an empty file, and that Wait stops at its timeout or when its keep-going callback
 * returns false.
 */
#include "outside/launcher/PdfWatcher.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace corvane::launcher;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Writes `name` the way the service does: a hidden file renamed into place.
void ReplaceAtomically(const corvane::test::TempDir& folder, const std::string& name,
                       const std::string& content) {
    // Writing to a hidden temporary name and then renaming means the watched name only ever
    // appears with its full content, which is how the service produces it.
    folder.write("." + name + ".tmp", content);
    fs::rename(folder / ("." + name + ".tmp"), folder / name);
}

} // namespace

TEST(PdfWatcher, SeesAPdfWrittenAfterTheWatchBegan) {
    corvane::test::TempDir folder;
    PdfWatcher watcher(folder / "out.pdf");
    std::thread writer([&] {
        std::this_thread::sleep_for(50ms);
        ReplaceAtomically(folder, "out.pdf", "%PDF-1.5");
    });
    EXPECT_TRUE(watcher.Wait(20s));
    writer.join();
    // Written before the wait started, after the watch: still seen.
    PdfWatcher second(folder / "again.pdf");
    ReplaceAtomically(folder, "again.pdf", "%PDF");
    EXPECT_TRUE(second.Wait(1s));
}

TEST(PdfWatcher, AnOlderPdfDoesNotCountButItsReplacementDoes) {
    corvane::test::TempDir folder;
    folder.write("out.pdf", "old");
    PdfWatcher watcher(folder / "out.pdf");
    EXPECT_FALSE(watcher.Wait(100ms));
    ReplaceAtomically(folder, "out.pdf", "new");
    EXPECT_TRUE(watcher.Wait(5s));
}

TEST(PdfWatcher, GivesUpAfterTheTimeoutOrWhenToldTo) {
    corvane::test::TempDir folder;
    PdfWatcher watcher(folder / "never.pdf");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(watcher.Wait(200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    int asked = 0;
    // The callback returns true on its first call and false on its second, so Wait ends long
    // before 20 s.
    EXPECT_FALSE(watcher.Wait(20s, [&] { return ++asked < 2; }));
    folder.write("empty.pdf", "");
    PdfWatcher empty(folder / "empty.pdf");
    EXPECT_FALSE(empty.Wait(50ms)); // an empty file is no PDF yet
    // A watch on a folder that does not exist fails at construction.
    EXPECT_THROW(PdfWatcher(folder / "missing" / "x.pdf"), std::runtime_error);
}
