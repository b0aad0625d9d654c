/*
 * Prints an open document by expanding the requested page list into the final page sequence, then
 * rendering each page with a single PageRenderer into one job on the named printer. A printer name
 * is checked by looking it up: printerInstalled reports whether the lookup succeeds, while
 * printDocument turns a failed lookup into the automation printer error before any page is drawn.
 */
#include "outside/office/word/render/WordPrinting.h"

#include <algorithm>
#include <optional>

#include "outside/office/print/Printer.h"
#include "outside/office/word/automation/WordErrors.h"
#include "outside/office/word/render/PageRenderer.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {

// Any PrinterError from the lookup means the printer is not installed; exceptions of other types
// pass through.
bool printerInstalled(const std::u16string& name) {
    try {
        print::Printer::byName(name);
        return true;
    } catch (const print::PrinterError&) {
        return false;
    }
}

void printDocument(OpenDocument& document, const PrintRequest& request, const std::u16string& printer) {
    std::optional<print::Printer> target;
    try {
        target.emplace(print::Printer::byName(printer));
    } catch (const print::PrinterError& e) {
        RaiseWordError(kErrPrinter, e.what());
    }
    // The order the pages come out of the printer.
    std::vector<int> once = request.pages;
    if (request.reverse) std::reverse(once.begin(), once.end());
    std::vector<int> order;
    if (request.collate)
        for (int c = 0; c < request.copies; ++c)
            order.insert(order.end(), once.begin(), once.end());
    else
        for (int p : once)
            order.insert(order.end(), static_cast<size_t>(request.copies), p);

    const DocumentLayout& layout = document.content.layout();
    // One renderer serves every page of the job, so each picture is decoded at most once.
    PageRenderer renderer(document.content.doc(), layout, {.draft = request.draft});
    print::PrintJob job = target->start(u"Microsoft Word - " + request.documentName);
    for (int index : order) {
        // Indices outside the layout are skipped without any error.
        if (index < 0 || static_cast<size_t>(index) >= layout.pages.size()) continue;
        const PageBox& page = layout.pages[static_cast<size_t>(index)];
        print::PageCanvas canvas = target->newPage(page.width, page.height);
        renderer.render(static_cast<size_t>(index), canvas);
        job.addPage(canvas);
    }
    job.finish();
}

} // namespace corvane::office::word
