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

#include "BenchRun.h"
#include "CORVANE/converters/tests/WordFixtures.h"
#include "PdfContent.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::test::bench;

namespace {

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

} // namespace

int main(int argc, char** argv) {
    int pages = 300, links = 1000, comments = 200;
    fs::path keep;
    if (const auto status = ReadOptions(
            argc, argv, "Usage: word-convert-bench [--pages N] [--links N] [--comments N] [--keep DIR]",
            "Converts a generated Word document end to end and prints the time of each stage,\n"
            "the peak memory and what the PDF carries, beside soffice when it is installed.\n"
            "--keep DIR keeps the document and both PDFs in DIR.\n",
            {{"--pages", &pages}, {"--links", &links}, {"--comments", &comments}}, keep))
        return *status;

    const auto place = Install("word-convert-bench", keep);
    if (!place) return 1;
    const test::e2e::Installation& installation = place->installation;
    const std::vector<std::string> environment = installation.Environment();
    const fs::path& work = place->work;
    const fs::path document = work / "large.docx";
    const auto generated = Clock::now();
    converters::testing::LargeDocument(pages, links, comments).save(document);
    std::printf("Document: %d pages, %d hyperlinks, a three-level table of contents, %d comments: %s (%.1f MB, "
                "written in %.2f s)\n",
                pages, links, comments, document.c_str(), fs::file_size(document) / 1e6,
                Seconds(Clock::now() - generated));

    const fs::path ours = work / "ours.pdf";
    const Run run = Execute({installation.Bin("corvane").string(), "convert", document.string(), "-o", ours.string(),
                             "-t", "1200"},
                            environment, installation.ServiceExecutable());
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
                run.peakMegabytes, run.watchedPeakMegabytes);
    std::printf("\nWhat the PDFs carry:\n");
    PrintStructure("corvane", StructureOf(ours));

    test::TempDir office;
    const fs::path warmUp = office / "warm-up.docx";
    converters::testing::FivePages().save(warmUp);
    const auto theirs = ConvertWithSoffice(document, warmUp, environment, office.path());
    if (!theirs) return 0;
    PrintStructure("soffice", StructureOfTheirs(theirs->pdf));
    if (!keep.empty()) fs::copy_file(theirs->pdf, work / "soffice.pdf", fs::copy_options::overwrite_existing);
    std::printf("\n");
    PrintComparison(theirs->run, run.seconds);
    return 0;
}
