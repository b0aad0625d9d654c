// pdf-bench: turns every metafile of a folder (one page each) into one PDF document and prints
// pages per second, the output size and the peak resident memory; then, for comparison, plays
// each file alone into a PDF of its own (as the player's benchmark does) and prints that time and
// the sum of those files' sizes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include "outside/pdf/Pdf.h"
#include "platform/emf/Player.h"
#include "platform/text/Utf16.h"

namespace fs = std::filesystem;

namespace {

cairo_status_t count(void* closure, const unsigned char*, unsigned int length)
{
    *static_cast<uint64_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(CORVANE_BENCH_CORPUS);
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".emf")
            files.push_back(entry.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "pdf-bench: no .emf files in %s\n", folder.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    const fs::path out = fs::temp_directory_path() / ("pdf-bench-" + std::to_string(getpid()) + ".pdf");

    // One document of all pages.
    const auto start = std::chrono::steady_clock::now();
    size_t pages = 0;
    {
        pdf::CPDFDocument doc(1, 6, false);
        for (const fs::path& file : files)
            pages += doc.AddPage(corvane::platform::toUtf16(file.string()), nullptr, false,
                                 pdf::RectF()) != nullptr;
        doc.ProcessFonts();
        if (!doc.Save(corvane::platform::toUtf16(out.string()), nullptr)) {
            std::fprintf(stderr, "pdf-bench: not saved: %s\n", doc.LastError().c_str());
            return 1;
        }
    }
    const double documentSeconds = seconds(start);
    const long documentPeak = peakKilobytes();
    const uintmax_t documentBytes = fs::file_size(out);
    fs::remove(out);

    // Each file alone, played into a PDF of its own.
    const auto aloneStart = std::chrono::steady_clock::now();
    uint64_t aloneBytes = 0;
    for (const fs::path& file : files) {
        try {
            const auto mf = corvane::emf::Metafile::fromFile(file.string());
            const corvane::emf::PageSize size = corvane::emf::pageSize(mf.header());
            uint64_t bytes = 0;
            cairo_surface_t* surface =
                cairo_pdf_surface_create_for_stream(count, &bytes, size.width, size.height);
            cairo_t* cr = cairo_create(surface);
            corvane::emf::play(mf, cr);
            cairo_destroy(cr);
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
            aloneBytes += bytes;
        } catch (const corvane::emf::EmfError&) {
        }
    }
    const double aloneSeconds = seconds(aloneStart);

    std::printf("pages                 %zu of %zu files\n", pages, files.size());
    std::printf("one document          %.3f s, %.1f pages/s, %.1f KB, peak %.1f MB\n",
                documentSeconds, pages / documentSeconds, documentBytes / 1024.0,
                documentPeak / 1024.0);
    std::printf("each file alone       %.3f s, %.1f pages/s, %.1f KB in all\n", aloneSeconds,
                files.size() / aloneSeconds, aloneBytes / 1024.0);
    std::printf("time ratio            %.2f (document / alone)\n", documentSeconds / aloneSeconds);
    std::printf("size ratio            %.2f (document / sum of single-page files)\n",
                static_cast<double>(documentBytes) / static_cast<double>(aloneBytes));
    return 0;
}
