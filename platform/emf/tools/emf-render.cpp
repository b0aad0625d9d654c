// emf-render: draws an enhanced metafile into a PDF or PNG file so a person can look at it.

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace {

// Help goes to stdout with exit 0; every misuse prints this to stderr and exits with 2.
void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: emf-render FILE.emf OUT.pdf|OUT.png [--dpi N]\n"
                 "Plays an enhanced metafile onto one page. The page has the size of the\n"
                 "metafile's frame; PNG output is drawn at N dots per inch (default 96) on white.\n");
}

// The comparison is case-sensitive, so "OUT.PNG" is rejected as an output name.
bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string in, out;
    double dpi = 96;
    // The first two arguments that are not options become the input and the output; a third is an
    // error.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (a == "--dpi" && i + 1 < argc) {
            // atof gives 0 for text that is not a number, and the negated range test also rejects
            // NaN, so both end here.
            dpi = std::atof(argv[++i]);
            if (!(dpi >= 1 && dpi <= 2400)) {
                std::fprintf(stderr, "emf-render: --dpi wants a number from 1 to 2400\n");
                return 2;
            }
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // The extension alone chooses the kind of output.
    if (in.empty() || out.empty() || !(endsWith(out, ".pdf") || endsWith(out, ".png"))) {
        usage(stderr);
        return 2;
    }
    try {
        const corvane::emf::Metafile mf = corvane::emf::Metafile::fromFile(in);
        const corvane::emf::PageSize page = corvane::emf::pageSize(mf.header());
        corvane::emf::PlayOptions options;
        cairo_surface_t* surface = nullptr;
        if (endsWith(out, ".pdf")) {
            // The PDF page is the frame's size in points; --dpi has no effect on it.
            surface = cairo_pdf_surface_create(out.c_str(), page.width, page.height);
        } else {
            // Points are 1/72 inch, so at 96 dpi a 612 x 792 page scales by 1.333 to 816 x 1056
            // pixels.
            const double scale = dpi / 72;
            const double w = std::ceil(page.width * scale), h = std::ceil(page.height * scale);
            // Anything over 400 million pixels is refused before cairo tries to allocate it.
            if (w * h > 20000.0 * 20000.0) {
                std::fprintf(stderr, "emf-render: %s: image of %.0f x %.0f pixels is too large; lower --dpi\n", in.c_str(), w, h);
                return 1;
            }
            // An empty frame still gets a 1 x 1 surface.
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::max(1.0, w)), int(std::max(1.0, h)));
            options.width = page.width * scale;
            options.height = page.height * scale;
            options.whiteBackground = true;
            options.hairline = 1;
        }
        // On failure cairo returns an error surface rather than null, so its status is checked and
        // it is still destroyed.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "emf-render: %s: %s\n", out.c_str(), cairo_status_to_string(cairo_surface_status(surface)));
            cairo_surface_destroy(surface);
            return 1;
        }
        cairo_t* cr = cairo_create(surface);
        const corvane::emf::PlayReport report = corvane::emf::play(mf, cr, options);
        cairo_destroy(cr);
        cairo_status_t status = CAIRO_STATUS_SUCCESS;
        // The PNG is written before finish, while the surface still holds its pixels; finish
        // completes the PDF.
        if (endsWith(out, ".png"))
            status = cairo_surface_write_to_png(surface, out.c_str());
        cairo_surface_finish(surface);
        // A failed PNG write is reported ahead of any later surface error.
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        // The record summary is printed even on success.
        std::fprintf(stderr, "%s: %zu records, %zu unknown, %zu damaged%s%s\n", in.c_str(), report.records,
                     report.unknown, report.damaged, report.firstDamage.empty() ? "" : "; first: ",
                     report.firstDamage.c_str());
        // A damaged play wins over a cairo failure in the message; either one exits with 1.
        if (!report.ok() || status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "emf-render: %s: %s\n", out.c_str(),
                         cairo_status_to_string(report.ok() ? status : report.status));
            return 1;
        }
    } catch (const corvane::emf::EmfError& e) {
        // Reading or sizing the metafile failed, before any surface was made.
        std::fprintf(stderr, "emf-render: %s\n", e.what()); // the message names the file
        return 1;
    }
    return 0;
}
