/*
 * Renders a document's pages for the screen. Each page is painted with the same painters used for
 * printing onto a PageCanvas at 600 dots per inch, finished as a metafile, and played through
 * cairo straight into a QImage at the requested zoom. The document is opened from the file by the
 * loader for its kind, and the images come back in page order.
 */
#include "outside/office/window/PageImages.h"

#include "outside/office/excel/automation/ExcelState.h"
#include "outside/office/powerpoint/automation/PowerPointState.h"
#include "outside/office/word/host/WordHost.h"
#include "outside/office/word/render/PageRenderer.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

#include <cairo.h>

#include <numeric>

namespace corvane::office::window {

namespace {

constexpr int kCanvasDpi = 600;

// The image is the page's size in points times the zoom, rounded: a 600-point-wide page at 96/72
// pixels per point is 800 pixels wide. Cairo draws directly into the QImage's buffer with its row
// stride, since ARGB32_Premultiplied has cairo's ARGB32 layout. Flushing before the surface is
// destroyed makes sure all drawing has reached that buffer.
QImage PlayIntoImage(print::PageCanvas& canvas, double pixelsPerPoint) {
    const emf::Metafile page = emf::Metafile::fromBuffer(canvas.finish());
    const emf::PageSize size = emf::pageSize(page.header());
    QImage image(static_cast<int>(size.width * pixelsPerPoint + 0.5),
                 static_cast<int>(size.height * pixelsPerPoint + 0.5), QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), static_cast<int>(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    emf::PlayOptions options;
    options.width = image.width();
    options.height = image.height();
    options.whiteBackground = true;
    emf::play(page, cr, options);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

print::PageCanvas NewCanvas(double widthPt, double heightPt) {
    return print::PageCanvas(widthPt, heightPt, kCanvasDpi);
}

} // namespace

std::vector<QImage> RenderPages(DocumentKind kind, const std::filesystem::path& file, double pixelsPerPoint) {
    std::vector<QImage> pages;
    // take plays each finished canvas into an image and appends it, so the pages keep the order in
    // which the painters produce them.
    const auto take = [&](print::PageCanvas& canvas) { pages.push_back(PlayIntoImage(canvas, pixelsPerPoint)); };
    switch (kind) {
    case DocumentKind::Word: {
        auto doc = word::loadWordDocument(file, u"");
        const word::DocumentLayout& layout = doc->content.layout();
        word::PageRenderer renderer(doc->content.doc(), layout);
        // One canvas for each laid-out page, sized to that page's width and height.
        for (size_t p = 0; p < layout.pages.size(); ++p) {
            print::PageCanvas canvas = NewCanvas(layout.pages[p].width, layout.pages[p].height);
            renderer.render(p, canvas);
            take(canvas);
        }
        break;
    }
    case DocumentKind::Excel: {
        excel::ExcelState state;
        auto workbook = state.open(file, std::nullopt);
        // Every sheet is painted, with sheet indexes starting at 0.
        std::vector<int> sheets(workbook->book.sheets.size());
        std::iota(sheets.begin(), sheets.end(), 0);
        excel::paintSheets(*workbook, sheets, 0, 0, NewCanvas, take);
        break;
    }
    case DocumentKind::PowerPoint: {
        powerpoint::PowerPointState state;
        auto presentation = state.open(file);
        // Every slide is painted, with slide numbers starting at 1, so a three-slide deck passes
        // 1, 2, 3.
        std::vector<int> slides(presentation->deck.slides.size());
        std::iota(slides.begin(), slides.end(), 1);
        powerpoint::paintSlides(*presentation, slides, NewCanvas, take);
        break;
    }
    }
    return pages;
}

} // namespace corvane::office::window
