// The wait for the service's work: it ends when the printer's spool holds no complete job, tells
// once that it is still waiting, and gives up after its limit. Jobs of other printers and half-
// written jobs do not hold it.

#include "outside/launcher/SpoolWait.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPrinter = "{0E1D2C3B-4A59-6877-8695-A4B3C2D1E0F0}";
constexpr const char* kOtherPrinter = "{11111111-2222-3333-4444-555555555555}";

std::filesystem::path SpoolJob(const test::TempDir& dir, const std::string& printer,
                               const std::string& name, bool complete = true) {
    const auto folder = vesk::SpoolFolder(dir.path()).printerFolder(printer) / name;
    std::filesystem::create_directories(folder);
    if (complete)
        dir.write(std::filesystem::relative(folder / vesk::SpoolFolder::kPropertiesFile, dir.path()).string(),
                  "ID=1\n");
    return folder;
}

} // namespace

TEST(SpoolWait, EndsWhenThePrintersLastJobIsDeleted) {
    test::TempDir dir;
    const vesk::SpoolFolder spool(dir.path());
    SpoolJob(dir, kOtherPrinter, "20261213T080000-9");
    SpoolJob(dir, kPrinter, ".building-8", false);
    EXPECT_TRUE(launcher::WaitForSpoolToEmpty(spool, kPrinter, 0ms));

    const auto job = SpoolJob(dir, kPrinter, "20261213T080000-7");
    std::thread service([&] {
        std::this_thread::sleep_for(1500ms);
        std::filesystem::remove_all(job);
    });
    int told = 0;
    EXPECT_TRUE(launcher::WaitForSpoolToEmpty(spool, kPrinter, 30s, [&] { ++told; }));
    EXPECT_FALSE(std::filesystem::exists(job));
    EXPECT_EQ(told, 1);
    service.join();
}

TEST(SpoolWait, GivesUpAfterItsLimit) {
    test::TempDir dir;
    const vesk::SpoolFolder spool(dir.path());
    SpoolJob(dir, kPrinter, "20261213T080000-7");
    int told = 0;
    EXPECT_FALSE(launcher::WaitForSpoolToEmpty(spool, kPrinter, 300ms, [&] { ++told; }));
    EXPECT_EQ(told, 0);
}
