/*
 * Turns spooled metafile pages into text runs placed in points, and provides a throwaway printer
 * for tests to print to. readPrintedPage walks a page's records once: it remembers font heights as
 * fonts are created, tracks the current height as they are selected, and emits a run for each wide
 * text-out record. TestPrinter points the registry and spool folder at a temporary directory while
 * it lives and registers a printer there. jobFiles reads each spooled job's page files, and jobs
 * parses them with readPrintedPage.
 */
#include "outside/office/testing/PrintedPages.h"

#include <fstream>
#include <iterator>
#include <map>

#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/SpoolFolder.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/RecordReader.h"
#include "platform/emf/RecordTypes.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

namespace corvane::office::testing {

// Matches within a single run only; text split across two runs is not found.
const PrintedRun* PrintedPage::find(std::u16string_view text) const
{
    for (const PrintedRun& r : runs)
        if (r.text.find(text) != std::u16string::npos)
            return &r;
    return nullptr;
}

// Runs are joined with no separators, in record order.
std::u16string PrintedPage::allText() const
{
    std::u16string out;
    for (const PrintedRun& r : runs)
        out += r.text;
    return out;
}

PrintedPage readPrintedPage(const std::vector<uint8_t>& bytes)
{
    const emf::Metafile mf = emf::Metafile::fromBuffer(bytes);
    const emf::EmfHeader& h = mf.header();
    PrintedPage page;
    // Device units to points through the frame (0.01 mm) the page spans.
    const double frameWidth = (h.frame.right - h.frame.left + 1) / 2540.0 * 72;
    const double frameHeight = (h.frame.bottom - h.frame.top + 1) / 2540.0 * 72;
    // Points per device unit. Both spans count their end pixels, so a frame from 0 to 21589 is
    // 21590 / 2540 * 72 = 612 points wide.
    const double scaleX = frameWidth / double(h.bounds.right - h.bounds.left + 1);
    const double scaleY = frameHeight / double(h.bounds.bottom - h.bounds.top + 1);
    page.width = frameWidth;
    page.height = frameHeight;
    std::map<uint32_t, double> fontHeights;
    double height = 0;
    for (const emf::EmfRecord& r : mf.records()) {
        const emf::RecordReader rd(r);
        if (r.type == emf::EMR_EXTCREATEFONTINDIRECTW) {
            // The height is stored as an absolute value, so a negative request counts the same as
            // a positive one.
            fontHeights[rd.u32(8)] = std::abs(rd.i32(12)) * scaleY;
        } else if (r.type == emf::EMR_SELECTOBJECT) {
            // Selecting a handle with no remembered font, such as a stock object, leaves the
            // current height unchanged.
            if (auto it = fontHeights.find(rd.u32(8)); it != fontHeights.end())
                height = it->second;
        } else if (r.type == emf::EMR_EXTTEXTOUTW) {
            PrintedRun run;
            const emf::PointL at = rd.pointL(36);
            const uint32_t chars = rd.u32(44);
            run.text = rd.utf16(rd.u32(48), chars);
            run.x = at.x * scaleX;
            run.baseline = at.y * scaleY;
            run.height = height;
            // Each start is recorded before its advance is added; with no advance array every
            // start equals x and the width is 0.
            const uint32_t offDx = rd.u32(72);
            double x = run.x;
            for (uint32_t i = 0; i < chars; ++i) {
                run.starts.push_back(x);
                if (offDx)
                    x += rd.i32(offDx + 4 * i) * scaleX;
            }
            run.width = x - run.x;
            page.runs.push_back(std::move(run));
        }
    }
    return page;
}

// Members are destroyed in reverse order, so the spool and registry variables are reset before the
// temporary folder goes.
struct TestPrinter::Impl {
    test::TempDir dir;
    std::unique_ptr<test::ScopedEnv> registry, spool;
};

// The variables are set before registerPrinter, so the printer is registered in the temporary
// registry.
TestPrinter::TestPrinter(std::string name, unsigned dpi) : impl_(std::make_unique<Impl>())
{
    impl_->registry = std::make_unique<test::ScopedEnv>("CORVANE_REGISTRY_DIR", (impl_->dir / "registry").string());
    impl_->spool = std::make_unique<test::ScopedEnv>(vesk::kSpoolFolderVariable, (impl_->dir / "spool").string());
    guid_ = "{5E1D7C3A-2B4F-4A6E-9C8D-7F6E5D4C3B2A}";
    vesk::registerPrinter({.name = name, .guid = guid_, .dpiX = dpi, .dpiY = dpi, .notifyClass = ""});
    name16_ = platform::toUtf16(name);
}

TestPrinter::~TestPrinter() = default;

// Each job's TotalPages property sets how many page files are read, numbered from 1; at() throws
// if the property is missing.
std::vector<std::vector<std::vector<uint8_t>>> TestPrinter::jobFiles() const
{
    std::vector<std::vector<std::vector<uint8_t>>> out;
    for (const vesk::SpooledJob& job : vesk::SpoolFolder::Default().listJobs(guid_)) {
        std::vector<std::vector<uint8_t>> pages;
        const int count = std::stoi(job.properties.at("TotalPages"));
        for (int p = 1; p <= count; ++p) {
            std::ifstream in(job.folder / vesk::SpoolFolder::pageFileName(p), std::ios::binary);
            pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out.push_back(std::move(pages));
    }
    return out;
}

std::vector<std::vector<PrintedPage>> TestPrinter::jobs() const
{
    std::vector<std::vector<PrintedPage>> out;
    for (const auto& files : jobFiles()) {
        std::vector<PrintedPage> pages;
        for (const auto& f : files)
            pages.push_back(readPrintedPage(f));
        out.push_back(std::move(pages));
    }
    return out;
}

} // namespace corvane::office::testing

// fontconfig keeps its default language list in a cache it never frees; the tests that print
// measure text with it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
