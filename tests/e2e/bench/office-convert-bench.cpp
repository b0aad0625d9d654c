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

#include "BenchRun.h"
#include "CORVANE/converters/tests/OfficeFixtures.h"
#include "PdfContent.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::test::bench;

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
    const Run run = Execute({installation.Bin("corvane").string(), "convert", document.string(), "-o", ours.string(),
                             "-t", "1200", "-q"},
                            installation.Environment());
    if (run.status != 0 || !fs::exists(ours)) {
        std::fprintf(stderr, "office-convert-bench: the conversion failed:\n");
        for (const auto& [at, line] : run.lines)
            std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    std::printf("corvane convert, end to end: %.2f s (largest process so far: %.0f MB)\n", run.seconds,
                ChildrenPeakMegabytes());
    PrintContent("corvane", ours);

    test::TempDir office;
    const auto theirs = ConvertWithSoffice(document, document, installation.Environment(), office.path());
    if (!theirs) return 0;
    PrintContent("soffice", theirs->pdf);
    fs::copy_file(theirs->pdf, work / (document.stem().string() + "-soffice.pdf"), fs::copy_options::overwrite_existing);
    PrintComparison(theirs->run, run.seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int sheets = 50, slides = 200;
    fs::path keep;
    if (const auto status =
            ReadOptions(argc, argv, "Usage: office-convert-bench [--sheets N] [--slides N] [--keep DIR]",
                        "Converts a generated workbook (printed whole) and presentation end to end and prints\n"
                        "the time, the peak memory and what the PDFs carry, beside soffice when it is installed.\n"
                        "--keep DIR keeps the documents and the PDFs in DIR.\n",
                        {{"--sheets", &sheets}, {"--slides", &slides}}, keep))
        return *status;
    const auto place = Install("office-convert-bench", keep);
    if (!place) return 1;
    const fs::path& work = place->work;

    const fs::path workbook = work / "large-workbook.xlsx";
    converters::testing::LargeWorkbook(sheets, 60).save(workbook);
    std::printf("Workbook: %d sheets of 60 rows, a web link on each, printed whole (%.2f MB)\n", sheets,
                fs::file_size(workbook) / 1e6);
    int failed = Benchmark(place->installation, work, workbook);

    const fs::path deck = work / "large-deck.pptx";
    converters::testing::LargeDeck(slides).save(deck);
    std::printf("\nPresentation: %d slides, a link to the next slide and a web link on each (%.2f MB)\n", slides,
                fs::file_size(deck) / 1e6);
    failed |= Benchmark(place->installation, work, deck);
    return failed;
}
