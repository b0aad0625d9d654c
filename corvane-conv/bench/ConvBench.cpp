// Converts a 200-page job with a meta-job of 1,000 links, 200 bookmarks and 500 notes, and prints
// the time per page and the peak memory. Run with a page count to try other sizes:
//     conv_bench [PAGES]

#include "corvane-conv/PDFConvert.h"
#include "corvane-conv/tests/ConvFixtures.h"
#include "outside/pdf/Document.h"
#include "outside/vesk/VeskJobManager.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/text/Utf16.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace corvane;
using namespace corvane::conv::testing;

namespace {

// The rectangle moves with i so that annotations do not all land on one spot: x cycles through 50
// to 449, y steps by 7 modulo 600 from 60, and the box is always 80 wide and 12 high. For i = 3 on
// page 2, x is 53 and y is 81, giving Left 53.00000, Top 81.00000, Right 133.00000 and Bottom
// 93.00000.
std::string spreadPosition(const char* element, int page, int i) {
    const int x = 50 + i % 400, y = 60 + (i * 7) % 600;
    return std::string("<") + element + " PageNumber='" + std::to_string(page) + "' Left='" +
           std::to_string(x) + ".00000' Top='" + std::to_string(y) + ".00000' Right='" +
           std::to_string(x + 80) + ".00000' Bottom='" + std::to_string(y + 12) + ".00000'/>";
}

// Page numbers count from 1 and wrap with the page count, so for any count from 1 up all 1,000
// links land on existing pages. Odd i give URL links; even i give links inside the document, whose
// destination page is i × 13 modulo the page count, plus 1.
std::string metaFor(int pages) {
    std::string meta = "<DocumentProperties Title='Benchmark' Author='corvane'/><Links>";
    for (int i = 0; i < 1000; ++i) {
        const int page = i % pages + 1;
        if (i % 2)
            meta += "<Link ToURL='1' URL='https://example.org/" + std::to_string(i) + "'>" +
                    spreadPosition("Location", page, i) + "</Link>";
        else
            meta += "<Link ToURL='0'>" + spreadPosition("Destination", (i * 13) % pages + 1, i) +
                    spreadPosition("Location", page, i) + "</Link>";
    }
    meta += "</Links><Bookmarks>";
    // Order cycles through 1, 2 and 3 for successive bookmarks.
    for (int i = 0; i < 200; ++i)
        meta += "<Bookmark ToURL='0' Title='Heading " + std::to_string(i) + "' Order='" +
                std::to_string(i % 3 + 1) + "'>" + spreadPosition("Destination", i % pages + 1, i) +
                "</Bookmark>";
    meta += "</Bookmarks><Comments Color='#FFCC00'>";
    // The Title holds a backslash followed by n as two characters, not a line break, so the
    // converter's handling of that sequence is part of what is timed.
    for (int i = 0; i < 500; ++i)
        meta += "<Comment Author='Reviewer' Title='Note " + std::to_string(i) +
                "\\nsecond line' Date='39120.484'>" + spreadPosition("Location", i % pages + 1, i) +
                "</Comment>";
    return meta + "</Comments>";
}

// ru_maxrss is the process's high-water mark and only grows, so the figure taken before converting
// already includes building the spool. Dividing by 1024 gives megabytes when the value is in
// kilobytes, as it is on Linux.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and std::max raises that and any negative count
    // to 1, so the modulo in metaFor never divides by zero.
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // The process id in the name keeps runs started side by side out of each other's folders.
    const fs::path folder =
        fs::temp_directory_path() / ("conv-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // The job as the virtual printer spools it: text on every page.
    vesk::SpoolFolder spool(folder / "spool");
    vesk::VirtualPrinter printer("{0F6B1A2C-3D4E-4F50-8A9B-C0D1E2F3A4B5}", spool);
    auto printing = printer.Start("benchmark");
    // Each page is US Letter (612 × 792 points) with 40 lines of text, 16 points apart, starting
    // 72 points in from the left and top.
    for (int i = 1; i <= pages; ++i) {
        std::vector<PageText> texts;
        for (int line = 0; line < 40; ++line)
            texts.push_back({72, 72 + line * 16,
                             u"Page " + platform::toUtf16(std::to_string(i)) + u", line " +
                                 platform::toUtf16(std::to_string(line)) +
                                 u": the quick brown fox jumps over the lazy dog."});
        printing->AddPage(makePage(612, 792, texts));
    }
    // The job is reopened by its id through the job manager, so the conversion reads it the way a
    // spooled job is delivered.
    const std::u16string id = printing->Finish();
    vesk::VeskJobManager manager(spool);
    com::ComPtr<vesk::IVeskJobInfo> job = manager.GetJob(id);

    const std::string output = (folder / "bench.pdf").string();
    const std::u16string meta = platform::toUtf16(metaJobTo(output, metaFor(pages)));
    // Spooling and building the meta-job happen before this point, so only the conversion is
    // timed.
    const double before = peakMegabytes();
    const auto start = std::chrono::steady_clock::now();
    long result;
    {
        pdf::CPDFDocument document(1, 6, false);
        conv::IStopThread stop;
        result = conv::CPDFConvert::Convert(&document, job, meta.c_str(), &stop, nullptr);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("pages: %d, links: 1000, bookmarks: 200, notes: 500, result: 0x%08lX\n", pages,
                static_cast<unsigned long>(result) & 0xFFFFFFFFul);
    std::printf("total: %.2f s, per page: %.1f ms\n", seconds, seconds * 1000 / pages);
    std::printf("output: %.1f MB\n", fs::exists(output) ? fs::file_size(output) / 1048576.0 : 0.0);
    std::printf("peak memory: %.1f MB (%.1f MB before converting)\n", peakMegabytes(), before);
    fs::remove_all(folder);
    // Any result other than 0 makes the exit status 1, so a script can tell a failed run from a
    // slow one.
    return result == 0 ? 0 : 1;
}
