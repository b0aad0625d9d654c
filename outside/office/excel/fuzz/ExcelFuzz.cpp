// Any bytes opened as a workbook: the package, the workbook model, every sheet's geometry and
// pagination, and the first pages drawn. Legacy files are never converted here.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outside/office/excel/layout/SheetPainter.h"
#include "outside/office/package/Package.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The third argument 1 overwrites any value already in the environment, so every run sees the
    // same nonexistent path.
    setenv("CORVANE_SOFFICE", "/nonexistent/soffice", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane::office;
    try {
        OpenOptions options;
        // Package size caps for each input: 64 << 20 is 67108864 bytes in total, and 16 << 20 is
        // 16777216 for one entry.
        options.limits.maxTotalSize = 64 << 20;
        options.limits.maxEntrySize = 16 << 20;
        const Package package = Package::fromBytes(std::vector<uint8_t>(data, data + size), options);
        if (package.kind() != DocumentKind::Excel)
            return 0;
        const excel::Workbook book = excel::readWorkbook(package);
        // At most four sheets are laid out, and sheets with an empty part or marked as charts are
        // skipped.
        for (size_t s = 0; s < book.sheets.size() && s < 4; ++s) {
            if (book.sheets[s].part.empty() || book.sheets[s].isChart)
                continue;
            const excel::SheetGeometry geometry(book, book.sheets[s]);
            const excel::PrintLayout layout = excel::paginate(book, int(s), geometry);
            // At most two pages of each sheet are drawn, each on a fresh canvas sized to the
            // layout's paper.
            for (size_t p = 0; p < layout.pages.size() && p < 2; ++p) {
                print::PageCanvas canvas(layout.paperWidth, layout.paperHeight, 72);
                excel::paintPage(canvas, book, int(s), geometry, layout, p, {}, nullptr);
                canvas.finish();
            }
        }
    } catch (const PackageError&) {
    } catch (const xml::XmlError&) {
    }
    return 0;
}
