// pdf-bench: turns every metafile of a folder (one page each) into one PDF document and prints
// the time, pages per second, the output size and the peak resident memory; with --threads, the
// same for 1, 2 and 4 page threads; with --repeat K, a job of the folder's pages K times over
// (peak memory follows the largest page, not the job); with --deflate, how fast and how small
// each compression level makes the document's streams; with --text, how many words of the text
// records pdftotext gives back whole. The reference line plays each file into cairo's own PDF
// surface, as pages were made before the page writer.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include "outside/pdf/Pdf.h"
#include "outside/pdf/detail/Deflate.h"
#include "outside/pdf/tests/RecordWords.h"
#include "platform/emf/Player.h"
#include "platform/text/Utf16.h"

namespace fs = std::filesystem;

namespace {

// This is the elapsed time on the steady clock, which system clock changes do not affect.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system CPU time of the whole process, so the work of all page threads is included.
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident size in kilobytes on Linux. It never goes down, so
    // it covers every run so far.
    return usage.ru_maxrss;
}

// A cairo write callback that discards the data and adds its length to the uint64_t in `closure`.
// It never reports a failure.
cairo_status_t count(void* closure, const unsigned char*, unsigned int length)
{
    *static_cast<uint64_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

struct Run {
    double wall = 0, cpu = 0;
    // ProcessFonts runs before this timer starts, so its time counts in `wall` but not in `save`.
    double save = 0; // wall seconds of Save alone (fonts, qpdf, the file)
    size_t pages = 0;
    uintmax_t bytes = 0;
};

// One document of the files, `repeat` times over, saved to `out`.
bool convert(const std::vector<fs::path>& files, int repeat, const fs::path& out, Run& run)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
    pdf::CPDFDocument doc(1, 6, false);
    for (int r = 0; r < repeat; ++r)
        for (const fs::path& file : files)
            run.pages += doc.AddPage(corvane::platform::toUtf16(file.string()), nullptr, false, pdf::RectF()) != nullptr;
    doc.ProcessFonts();
    const auto saving = std::chrono::steady_clock::now();
    // On failure the Run is only partly filled, and the caller stops.
    if (!doc.Save(corvane::platform::toUtf16(out.string()), nullptr)) {
        std::fprintf(stderr, "pdf-bench: not saved: %s\n", doc.LastError().c_str());
        return false;
    }
    run.save = seconds(saving);
    run.wall = seconds(start);
    run.cpu = cpuSeconds() - cpu;
    // fs::file_size without an error_code throws when the file cannot be read.
    run.bytes = fs::file_size(out);
    return true;
}

void usage(FILE* to)
{
    // The default folder is CORVANE_BENCH_CORPUS, a string fixed at build time.
    std::fprintf(to,
                 "usage: pdf-bench [--threads] [--repeat K] [--deflate] [--text] [FOLDER]\n"
                 "Converts every .emf file of FOLDER (default: %s) as one PDF document of\n"
                 "one page per file and prints time, pages/s, size and peak memory, beside the same\n"
                 "files played into cairo's PDF surface one by one.\n"
                 "  --threads   the document with 1, 2 and 4 page threads\n"
                 "  --repeat K  a job of the files K times over (peak memory of a long job)\n"
                 "  --deflate   time and size of the document's streams at each compression level\n"
                 "  --text      words of the text records that pdftotext gives back whole\n"
                 "CORVANE_PDF_THREADS sets the page threads of the main run (default: one per core).\n",
                 CORVANE_BENCH_CORPUS);
}

// Every stream of the written file, uncompressed, compressed at each level of the page writer's
// deflate and at zlib's levels for comparison.
void deflateTable(const fs::path& file)
{
    QPDF pdf;
    // qpdf throws here when the written file cannot be read.
    pdf.processFile(file.c_str());
    std::vector<std::string> streams;
    size_t total = 0;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        try {
            // qpdf_dl_generalized decodes the general filters but not the lossy image ones.
            // Streams it cannot decode throw and are left out of the table.
            auto data = object.getStreamData(qpdf_dl_generalized);
            streams.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            total += data->getSize();
        } catch (const std::exception&) {
        }
    }
    std::printf("streams               %zu, %.2f MB uncompressed\n", streams.size(), total / 1e6);
    // The level the page writer uses is marked, so the others can be compared with it.
    for (int level : {1, 2, 3, 4, 6, 9}) {
        const auto start = std::chrono::steady_clock::now();
        size_t out = 0;
        for (const std::string& s : streams)
            out += pdf::detail::deflate(s, level).size();
        const double t = seconds(start);
        std::printf("libdeflate level %d    %.3f s, %.1f MB/s, %.3f MB (%.1f %%)%s\n", level, t, total / 1e6 / t, out / 1e6,
                    100.0 * out / total, level == pdf::detail::kDeflateLevel ? "  <- the writer's" : "");
    }
    for (int level : {1, 6}) {
        const auto start = std::chrono::steady_clock::now();
        size_t out = 0;
        std::vector<Bytef> buffer;
        for (const std::string& s : streams) {
            // compressBound is zlib's worst case for the output size; compress2 then sets n to the
            // actual size.
            uLongf n = compressBound(uLong(s.size()));
            buffer.resize(n);
            compress2(buffer.data(), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), level);
            out += n;
        }
        const double t = seconds(start);
        std::printf("zlib level %d          %.3f s, %.1f MB/s, %.3f MB (%.1f %%)\n", level, t, total / 1e6 / t, out / 1e6,
                    100.0 * out / total);
    }
}

void textTable(const std::vector<fs::path>& files, const fs::path& pdfFile)
{
    std::vector<std::vector<pdf::test::RecordText>> records;
    // The records are in the sorted file order and are matched one-to-one with the PDF's pages.
    // With --repeat above 1, or when a file was not added, the counts differ and the table prints
    // its notice.
    for (const fs::path& f : files)
        records.push_back(pdf::test::recordTexts(corvane::emf::Metafile::fromFile(f.string())));
    // The first pass reads pdftotext's reading order, the second its -raw output.
    for (bool raw : {false, true}) {
        const auto pages = pdf::test::pdfPageTexts(pdfFile.string(), raw);
        if (!pages || pages->size() != files.size()) {
            std::printf("text                  pdftotext is not installed or read another number of pages\n");
            return;
        }
        size_t withText = 0, whole = 0, words = 0, found = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            const pdf::test::WordCount c = pdf::test::wholeWords(records[i], (*pages)[i]);
            // Pages whose records hold no words are left out of both counts.
            if (c.total == 0)
                continue;
            ++withText;
            words += c.total;
            found += c.found;
            // A page counts as whole when at least 90 % of its words are found. With integer
            // arithmetic, 18 of 20 passes (180 ≥ 180) and 17 fails.
            whole += c.found * 10 >= c.total * 9;
        }
        // std::max with 1 keeps the percentages finite when no page has text.
        std::printf("text, %-15s %zu of %zu pages with text give back >= 90 %% of their words (%.1f %%); "
                    "%zu of %zu words (%.1f %%)\n",
                    raw ? "-raw" : "reading order", whole, withText, 100.0 * whole / std::max<size_t>(withText, 1),
                    found, words, 100.0 * found / std::max<size_t>(words, 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    fs::path folder = CORVANE_BENCH_CORPUS;
    bool threads = false, deflate = false, text = false;
    int repeat = 1;
    // A later folder argument replaces an earlier one. Any other argument starting with "--"
    // prints the usage and exits with status 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--threads") {
            threads = true;
        } else if (a == "--deflate") {
            deflate = true;
        } else if (a == "--text") {
            text = true;
        } else if (a == "--repeat" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the range check rejects it.
            repeat = std::atoi(argv[++i]);
            if (repeat < 1 || repeat > 1000) {
                std::fprintf(stderr, "pdf-bench: --repeat wants a number from 1 to 1000\n");
                return 2;
            }
        } else if (a.rfind("--", 0) == 0) {
            usage(stderr);
            return 2;
        } else {
            folder = a;
        }
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overload sets ec instead of throwing when the folder is missing; ec is
    // checked below.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".emf")
            files.push_back(entry.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "pdf-bench: no .emf files in %s\n", folder.c_str());
        return 1;
    }
    // Sorting fixes the page order, so runs are comparable.
    std::sort(files.begin(), files.end());
    // The process id in the name keeps runs started at the same time from overwriting one
    // another's file.
    const fs::path out = fs::temp_directory_path() / ("pdf-bench-" + std::to_string(getpid()) + ".pdf");

    Run run;
    if (!convert(files, repeat, out, run))
        return 1;
    std::printf("pages                 %zu (%zu files%s)\n", run.pages, files.size(),
                repeat > 1 ? (", " + std::to_string(repeat) + " times over").c_str() : "");
    std::printf("threads               %s\n", std::getenv("CORVANE_PDF_THREADS") ? std::getenv("CORVANE_PDF_THREADS")
                                                                                 : "one per core");
    std::printf("document              %.3f s (cpu %.3f s, saving %.3f s), %.1f pages/s, %.1f KB, peak %.1f MB\n",
                run.wall, run.cpu, run.save, run.pages / run.wall, run.bytes / 1024.0, peakKilobytes() / 1024.0);

    if (threads) {
        // `one` holds the wall time of the 1-thread run, and each run's speed-up is one / wall.
        double one = 0;
        for (const char* n : {"1", "2", "4"}) {
            // This is the variable the usage text names for page threads. It stays set for the
            // rest of the process.
            setenv("CORVANE_PDF_THREADS", n, 1);
            Run r;
            if (!convert(files, repeat, out, r))
                return 1;
            if (one == 0)
                one = r.wall;
            // The padding keeps "1 thread" aligned with "2 threads".
            std::printf("%s thread%s             %.3f s (cpu %.3f s), %.1f pages/s, %.2f x\n", n, n[0] == '1' ? " " : "s",
                        r.wall, r.cpu, r.pages / r.wall, one / r.wall);
        }
        // hardware_concurrency may return 0, so at least 1 is printed.
        std::printf("cores                 %u\n", std::max(1u, std::thread::hardware_concurrency()));
    }
    // The deflate and text tables read the file of the last conversion, which is the 4-thread run
    // when --threads is given.
    if (deflate)
        deflateTable(out);
    if (text)
        textTable(files, out);
    // The reference pass below writes no file, so the temporary PDF is removed here.
    fs::remove(out);

    // The reference: each file played alone into cairo's PDF surface.
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
    uint64_t bytes = 0;
    for (const fs::path& file : files) {
        try {
            // A file that cannot be played throws EmfError and is skipped. It still counts in the
            // pages/s figure, which divides by files.size().
            const auto mf = corvane::emf::Metafile::fromFile(file.string());
            const corvane::emf::PageSize size = corvane::emf::pageSize(mf.header());
            // Each file gets its own surface, sized to its header's page size, and the output only
            // adds to `bytes`.
            cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(count, &bytes, size.width, size.height);
            cairo_t* cr = cairo_create(surface);
            corvane::emf::play(mf, cr);
            cairo_destroy(cr);
            // Finishing writes the rest of the PDF through `count` before the surface is
            // destroyed.
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
        } catch (const corvane::emf::EmfError&) {
        }
    }
    const double cairoSeconds = seconds(start);
    std::printf("cairo PDF, each alone %.3f s (cpu %.3f s), %.1f pages/s, %.1f KB in all\n", cairoSeconds,
                cpuSeconds() - cpu, files.size() / cairoSeconds, bytes / 1024.0);
    return 0;
}
