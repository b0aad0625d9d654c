// emf-bench: plays every metafile of a folder into PDF pages (one PDF surface per file, its
// output counted and thrown away) and prints files per second, megabytes of metafile per second
// and the peak resident memory.

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace fs = std::filesystem;

namespace {

// Callback for cairo's PDF stream: it adds each chunk's length to the uint64_t that the closure
// points at (outputBytes) and keeps none of the bytes. Returning success lets cairo go on writing
// as if the PDF went to a real file.
cairo_status_t discard(void* closure, const unsigned char*, unsigned int length)
{
    *static_cast<uint64_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

// One file's wall time, kept so that the five slowest files can be listed after the run.
struct Timing {
    std::string name;
    double seconds;
};

} // namespace

int main(int argc, char** argv)
{
    // The default folder comes from the CORVANE_BENCH_CORPUS macro. Any argument that is not an
    // option replaces it, so when several are given the last one wins.
    fs::path folder = CORVANE_BENCH_CORPUS;
    bool recording = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("usage: emf-bench [--recording] [FOLDER]\n"
                        "Plays every .emf file of FOLDER (default: %s) into PDF and prints\n"
                        "files per second, MB of metafile per second and the peak resident memory.\n"
                        "--recording plays into a cairo recording surface instead, which leaves out the\n"
                        "cost of writing PDF (to tell the player's time from the PDF writer's).\n",
                        CORVANE_BENCH_CORPUS);
            return 0;
        }
        if (a == "--recording")
            recording = true;
        else
            folder = a;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder set ec instead of throwing.
    // Only the folder's own entries are listed, and only those whose extension is exactly ".emf".
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".emf")
            files.push_back(entry.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "emf-bench: no .emf files in %s\n", folder.c_str());
        return 1;
    }
    // Sorting fixes the play order, so runs over the same folder visit the files alike.
    std::sort(files.begin(), files.end());

    uint64_t inputBytes = 0, outputBytes = 0;
    size_t failed = 0;
    std::vector<Timing> timings;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& file : files) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            const corvane::emf::Metafile mf = corvane::emf::Metafile::fromFile(file.string());
            // Only files that Metafile accepted add to the input size, so MB/s counts the data
            // that was actually played.
            inputBytes += mf.bytes().size();
            const corvane::emf::PageSize page = corvane::emf::pageSize(mf.header());
            cairo_rectangle_t extents{0, 0, page.width, page.height};
            // In recording mode nothing reaches discard, so "PDF written" prints 0.
            cairo_surface_t* surface = recording ? cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents)
                                                 : cairo_pdf_surface_create_for_stream(discard, &outputBytes, page.width, page.height);
            cairo_t* cr = cairo_create(surface);
            const corvane::emf::PlayReport report = corvane::emf::play(mf, cr);
            cairo_destroy(cr);
            // Finishing the PDF surface makes cairo write the document through discard, so the PDF
            // writer's cost falls inside this file's timing.
            cairo_surface_finish(surface);
            // A file counts as failed when the player's report or the surface ends with an error
            // status. Its time still counts toward files/s.
            if (!report.ok() || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
                ++failed;
            cairo_surface_destroy(surface);
        } catch (const corvane::emf::EmfError&) {
            ++failed;
        }
        timings.push_back({file.filename().string(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()});
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files:          %zu (%zu failed)\n", files.size(), failed);
    std::printf("metafile data:  %.2f MB\n", inputBytes / 1e6);
    std::printf("PDF written:    %.2f MB\n", outputBytes / 1e6);
    // The process's user plus system CPU time, which also covers the folder listing done before
    // start.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    std::printf("time:           %.3f s (cpu %.3f s; the machine's load shows in the gap)\n", seconds, cpu);
    std::printf("files/s:        %.1f\n", files.size() / seconds);
    std::printf("MB/s:           %.2f\n", inputBytes / 1e6 / seconds);
    // ru_maxrss is taken as kilobytes, as Linux reports it; 1024 kB prints as 1.0 MB.
    std::printf("peak memory:    %.1f MB\n", usage.ru_maxrss / 1024.0);
    // Longest first, so the first five entries are the slowest files.
    std::sort(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) { return a.seconds > b.seconds; });
    std::printf("slowest:");
    for (size_t i = 0; i < timings.size() && i < 5; ++i)
        std::printf(" %s %.3fs;", timings[i].name.c_str(), timings[i].seconds);
    std::printf("\n");
    return failed ? 1 : 0;
}
