// office-render: prints an Office document with the host and writes the pages into one PDF, the
// way they would reach the virtual printer (each page a metafile, played back), to look at the
// host's rendering beside another.
//
//     office-render report.docx report.pdf [--password P]

#include <cstdio>
#include <string>

#include <cairo-pdf.h>
#include <cairo.h>

#include "outside/office/word/host/WordHost.h"
#include "outside/office/word/render/PageRenderer.h"
#include "platform/com/ComError.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"
#include "platform/text/Utf16.h"

using namespace corvane;

int main(int argc, char** argv) {
    std::string in, out, password;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--password" && i + 1 < argc)
            password = argv[++i];
        else if (a == "--help" || a == "-h")
            in.clear(), out.clear(), i = argc;
        else if (in.empty())
            in = a;
        else
            out = a;
    }
    if (in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: office-render DOCUMENT OUT.pdf [--password P]\n"
                             "Lays a Word document out with the Office host, draws its pages as\n"
                             "metafiles and plays them into one PDF.\n");
        return 2;
    }
    try {
        auto doc = office::word::loadWordDocument(in, platform::toUtf16(password));
        const office::word::DocumentLayout& layout = doc->content.layout();
        office::word::PageRenderer renderer(doc->content.doc(), layout);
        cairo_surface_t* pdf = cairo_pdf_surface_create(out.c_str(), 612, 792);
        cairo_t* cr = cairo_create(pdf);
        for (size_t p = 0; p < layout.pages.size(); ++p) {
            office::print::PageCanvas canvas(layout.pages[p].width, layout.pages[p].height, 600);
            renderer.render(p, canvas);
            const emf::Metafile page = emf::Metafile::fromBuffer(canvas.finish());
            const emf::PageSize size = emf::pageSize(page.header());
            cairo_pdf_surface_set_size(pdf, size.width, size.height);
            emf::play(page, cr);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_finish(pdf);
        const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf);
        std::printf("%zu pages: %s\n", layout.pages.size(), out.c_str());
        return ok ? 0 : 1;
    } catch (const com::ComError& e) {
        std::fprintf(stderr, "office-render: %s\n", e.Description().c_str());
        return 1;
    }
}
