#include "outside/office/window/PageImages.h"

#include "outside/office/word/host/WordHost.h"
#include "outside/office/word/render/PageRenderer.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

#include <cairo.h>

namespace corvane::office::window {

std::vector<QImage> RenderWordPages(const std::filesystem::path& file, double pixelsPerPoint) {
    auto doc = word::loadWordDocument(file, u"");
    const word::DocumentLayout& layout = doc->content.layout();
    word::PageRenderer renderer(doc->content.doc(), layout);
    std::vector<QImage> pages;
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        print::PageCanvas canvas(layout.pages[p].width, layout.pages[p].height, 600);
        renderer.render(p, canvas);
        const emf::Metafile page = emf::Metafile::fromBuffer(canvas.finish());
        const emf::PageSize size = emf::pageSize(page.header());
        QImage image(static_cast<int>(size.width * pixelsPerPoint + 0.5),
                     static_cast<int>(size.height * pixelsPerPoint + 0.5), QImage::Format_ARGB32_Premultiplied);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
            static_cast<int>(image.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        emf::PlayOptions options;
        options.width = image.width();
        options.height = image.height();
        options.whiteBackground = true;
        emf::play(page, cr, options);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        pages.push_back(std::move(image));
    }
    return pages;
}

} // namespace corvane::office::window
