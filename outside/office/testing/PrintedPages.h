#pragma once
// What a printed page holds, for tests that compare it with what a host reports: the text runs
// of a spooled metafile page with their positions in points, and a printer registered in a
// temporary registry and spool folder to print to.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::office::testing {

struct PrintedRun {
    std::u16string text;
    double x = 0, baseline = 0; // the run's start on its baseline, points from the page's corner
    double width = 0;           // the sum of its advances
    double height = 0;          // its font's em
    // Where character `i` starts.
    std::vector<double> starts;
    // The box of the characters [first, first + count) (baseline less the em up to the baseline).
    double left(size_t first) const { return starts.at(first); }
};

struct PrintedPage {
    double width = 0, height = 0; // points
    std::vector<PrintedRun> runs;
    // The first run holding `text`, or null.
    const PrintedRun* find(std::u16string_view text) const;
    std::u16string allText() const;
};

PrintedPage readPrintedPage(const std::vector<uint8_t>& metafile);

// A virtual printer for one test: the registry and the spool live in a temporary folder (the
// environment points there while the object lives).
class TestPrinter {
public:
    explicit TestPrinter(std::string name = "Corvane Test Printer", unsigned dpi = 600);
    ~TestPrinter();
    const std::u16string& name() const { return name16_; }
    const std::string& guid() const { return guid_; }
    // The pages of the jobs printed so far, oldest job first.
    std::vector<std::vector<PrintedPage>> jobs() const;
    std::vector<std::vector<std::vector<uint8_t>>> jobFiles() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::u16string name16_;
    std::string guid_;
};

} // namespace corvane::office::testing
