// office-convert-bench: a large workbook and a large presentation through the whole system.
//
// Generates a workbook of 50 sheets (printed whole, as the standard profile does) and a
// presentation of 200 slides with two links each (sizes can be changed), converts each with
// `corvane convert` in a private installation (its own registry, data, spool and session bus),
// and prints the time, the largest process's peak memory and what the PDF carries. When soffice
// is installed it converts the same files with `soffice --headless --convert-to pdf` and prints
// the same figures beside ours.
//
// Usage: office-convert-bench [--sheets N] [--slides N] [--keep DIR]

#include "CORVANE/converters/tests/OfficeFixtures.h"
#include "Installation.h"
#include "PdfContent.h"
#include "platform/shell/RunProgram.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace corvane;
using Clock = std::chrono::steady_clock;

namespace {

// The largest peak memory of the child processes waited for so far, in MB.
double ChildrenPeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

void PrintContent(const char* who, const fs::path& pdf) {
    const test::pdf::Content content = test::pdf::Read(pdf);
    std::printf("  %-8s %5zu pages, %5zu links, %4zu notes, %3zu form fields\n", who, content.pageSizes.size(),
                content.links.size(), content.notes.size(), content.fields.size());
}

// Converts `document` with corvane convert and, when installed, with soffice. 1 when ours failed.
int Benchmark(const test::e2e::Installation& installation, const fs::path& work, const fs::path& document) {
    const fs::path ours = work / (document.stem().string() + "-corvane.pdf");
    const auto start = Clock::now();
    const test::e2e::Result run =
        installation.Convert({document.string(), "-o", ours.string(), "-t", "1200", "-q"});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run.status != 0 || !fs::exists(ours)) {
        std::fprintf(stderr, "office-convert-bench: the conversion failed: %s\n", run.err.c_str());
        return 1;
    }
    std::printf("corvane convert, end to end: %.2f s (largest process so far: %.0f MB)\n", seconds,
                ChildrenPeakMegabytes());
    PrintContent("corvane", ours);

    const std::string soffice = platform::findOnPath("soffice");
    if (soffice.empty()) {
        std::printf("  (soffice is not installed: no comparison)\n");
        return 0;
    }
    test::TempDir office;
    const std::string profile = "-env:UserInstallation=file://" + (office / "profile").string();
    // A first conversion, not timed, makes soffice's profile.
    installation.Run({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir", (office / "warm").string(),
                      document.string()});
    const auto theirsStart = Clock::now();
    installation.Run({soffice, "--headless", profile, "--convert-to", "pdf", "--outdir", (office / "out").string(),
                      document.string()});
    const double theirs = std::chrono::duration<double>(Clock::now() - theirsStart).count();
    const fs::path theirsPdf = office / "out" / (document.stem().string() + ".pdf");
    if (!fs::exists(theirsPdf)) {
        std::printf("  soffice failed to convert the document\n");
        return 0;
    }
    PrintContent("soffice", theirsPdf);
    fs::copy_file(theirsPdf, work / (document.stem().string() + "-soffice.pdf"), fs::copy_options::overwrite_existing);
    std::printf("soffice --headless --convert-to pdf: %.2f s\n", theirs);
    std::printf("corvane convert is %.1f times as fast end to end (target: 3)\n", theirs / seconds);
    return 0;
}

int Usage() {
    std::fprintf(stderr, "Usage: office-convert-bench [--sheets N] [--slides N] [--keep DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int sheets = 50, slides = 200;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: office-convert-bench [--sheets N] [--slides N] [--keep DIR]\n"
                        "Converts a generated workbook (printed whole) and presentation end to end and prints\n"
                        "the time, the peak memory and what the PDFs carry, beside soffice when it is installed.\n"
                        "--keep DIR keeps the documents and the PDFs in DIR.\n");
            return 0;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--sheets") sheets = std::stoi(value);
        else if (arg == "--slides") slides = std::stoi(value);
        else if (arg == "--keep") keep = value;
        else return Usage();
    }
    if (!test::e2e::HaveBus()) {
        std::fprintf(stderr, "office-convert-bench: dbus-daemon is not installed\n");
        return 1;
    }
    test::e2e::Installation installation;
    installation.Register();
    const fs::path work = keep.empty() ? installation.Root() / "work" : keep;
    fs::create_directories(work);

    const fs::path workbook = work / "large-workbook.xlsx";
    converters::testing::LargeWorkbook(sheets, 60).save(workbook);
    std::printf("Workbook: %d sheets of 60 rows, a web link on each, printed whole (%.2f MB)\n", sheets,
                fs::file_size(workbook) / 1e6);
    int failed = Benchmark(installation, work, workbook);

    const fs::path deck = work / "large-deck.pptx";
    converters::testing::LargeDeck(slides).save(deck);
    std::printf("\nPresentation: %d slides, a link to the next slide and a web link on each (%.2f MB)\n", slides,
                fs::file_size(deck) / 1e6);
    failed |= Benchmark(installation, work, deck);
    return failed;
}
