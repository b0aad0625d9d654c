// office-render: prints an Office document through the Office host to a PDF file (each spooled
// page played onto a PDF page), to look at what the host prints beside another rendering;
// optionally keeps the page metafiles.
//
//     office-render report.xlsx out.pdf [--password TEXT] [--emf-dir DIR]

#include <cairo-pdf.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "outside/office/OfficeHost.h"
#include "outside/office/package/Package.h"
#include "outside/office/testing/PrintedPages.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"
#include "platform/text/Utf16.h"

using namespace corvane;

namespace {

// Prints the usage text to `to`; the exit status is 0 when it was asked for on stdout (--help) and
// 2 for a usage error on stderr.
int usage(FILE* to)
{
    std::fprintf(to, "usage: office-render DOCUMENT OUT.pdf [--password TEXT] [--emf-dir DIR]\n"
                     "Opens DOCUMENT with the Office host that its content names (Word, Excel or\n"
                     "PowerPoint),\n"
                     "prints it to a virtual printer of its own (a temporary registry and spool) and\n"
                     "writes the printed pages as OUT.pdf; --emf-dir keeps the page metafiles.\n");
    return to == stdout ? 0 : 2;
}

// Reads the property `name` of the automation object `o` through its dispatch interface, e.g.
// get(app, u"Workbooks") for the workbook collection.
com::Variant get(const com::Variant& o, std::u16string_view name)
{
    return com::GetProperty(o.dispatch(), name);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
        return usage(stdout);
    if (argc < 3)
        return usage(stderr);
    const std::filesystem::path document = std::filesystem::absolute(argv[1]);
    const std::string pdf = argv[2];
    // Passed to Open as the password whenever --password is not given.
    std::u16string password = u"x";
    std::string emfDir;
    // Options are read in name-value pairs from the fourth argument on; an unknown option name
    // ends the program with the usage text and status 2.
    for (int i = 3; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--password")) password = platform::toUtf16(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--emf-dir")) emfDir = argv[i + 1];
        else return usage(stderr);
    }
    try {
        // The printer must exist before the host is told to print to it, and its spool is where
        // the printed pages are read from below.
        office::testing::TestPrinter printer("office-render");
        const office::DocumentKind kind = office::hostKindOf(document);
        const com::Variant name(document.u16string());
        const com::Variant app(office::CreateApplication(kind));
        // Each host takes the printer differently: Word from the application's ActivePrinter,
        // Excel as a PrintOut argument, PowerPoint from the presentation's PrintOptions.
        if (kind == office::DocumentKind::Word) {
            const com::Variant doc = com::CallMethod(get(app, u"Documents").dispatch(), u"Open", {},
                                                     {{u"FileName", name}, {u"PasswordDocument", com::Variant(password)}});
            com::PutProperty(app.dispatch(), u"ActivePrinter", com::Variant(printer.name()));
            com::CallMethod(doc.dispatch(), u"PrintOut");
        } else if (kind == office::DocumentKind::Excel) {
            const com::Variant book = com::CallMethod(get(app, u"Workbooks").dispatch(), u"Open", {},
                                                      {{u"FileName", name}, {u"Password", com::Variant(password)}});
            com::CallMethod(book.dispatch(), u"PrintOut", {}, {{u"ActivePrinter", com::Variant(printer.name())}});
        } else {
            const com::Variant deck = com::CallMethod(get(app, u"Presentations").dispatch(), u"Open", {},
                                                      {{u"FileName", name}, {u"WithWindow", com::Variant(int32_t(0))}});
            com::PutProperty(get(deck, u"PrintOptions").dispatch(), u"ActivePrinter", com::Variant(printer.name()));
            com::CallMethod(deck.dispatch(), u"PrintOut");
        }
        // Only the last spooled job is used, and each entry in it holds one page's metafile bytes.
        const auto jobs = printer.jobFiles();
        if (jobs.empty() || jobs.back().empty()) {
            std::fprintf(stderr, "office-render: nothing was printed\n");
            return 1;
        }
        // The size given here is replaced for each page below, so each PDF page takes its own
        // metafile's size.
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
        cairo_t* cr = cairo_create(surface);
        int n = 0;
        for (const auto& bytes : jobs.back()) {
            const emf::Metafile mf = emf::Metafile::fromBuffer(bytes);
            const emf::PageSize size = emf::pageSize(mf.header());
            // The new size applies to the page about to be drawn, so it has to be set before
            // emf::play draws anything.
            cairo_pdf_surface_set_size(surface, size.width, size.height);
            emf::play(mf, cr);
            cairo_show_page(cr);
            if (!emfDir.empty()) {
                std::filesystem::create_directories(emfDir);
                char file[32];
                // Pages are numbered from 1 with four digits, e.g. the third page becomes
                // page-0003.emf.
                std::snprintf(file, sizeof file, "page-%04d.emf", ++n);
                std::ofstream(std::filesystem::path(emfDir) / file, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        std::printf("%zu pages: %s\n", jobs.back().size(), pdf.c_str());
        return 0;
    } catch (const com::ComError& e) {
        std::fprintf(stderr, "office-render: %s (0x%08X)\n", e.Description().c_str(), unsigned(e.Error()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "office-render: %s\n", e.what());
    }
    return 1;
}
