// Writes a document that uses every feature of the library, to look at in a viewer:
//
//     pdf-sample OUT.pdf [--render PREFIX] [--password OPEN] [PAGE.emf ...]
//
// Without metafiles it draws two pages of its own. With --render, the file is also turned into
// PREFIX-1.png, PREFIX-2.png … with pdftoppm.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include "outside/pdf/Pdf.h"
#include "outside/pdf/tests/PdfFixtures.h"
#include "platform/text/Utf16.h"

// Handed to posix_spawnp at the end of run, so pdftoppm starts with this process's environment.
extern char** environ;

using namespace pdf;

namespace {

// The library's text setters and file names take UTF-16, while arguments and paths here are UTF-8
// std::strings.
std::u16string u16(const std::string& s)
{
    return corvane::platform::toUtf16(s);
}

// A small picture for the picture watermark: a ring with a label.
std::string writeStampPicture(const std::string& path)
{
    // Draws a 240 by 120 pixel picture: the frame is inset 6 pixels with an 8 pixel line, so half
    // the stroke (4) still leaves 2 pixels of margin at each edge.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 120);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.8, 0.1, 0.1, 1);
    cairo_set_line_width(cr, 8);
    cairo_rectangle(cr, 6, 6, 228, 108);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 44);
    cairo_move_to(cr, 26, 78);
    cairo_show_text(cr, "DRAFT");
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

// Turns a top-down rectangle into the library's bottom-up one by subtracting from the crop box
// height; with a height of 800, top 60 and bottom 90 become 740 and 710.
CRectF place(CPDFPageBase* page, double left, double top, double right, double bottom)
{
    // Positions from the page's top-left corner, y downwards, as the builder gives them.
    const double t = page->GetPageBox("CropBox").Height;
    return CRectF(left, right, t - top, t - bottom);
}

// Returns the process exit code: 0 on success, 2 for a usage error, 1 when no page loads, saving
// fails or pdftoppm cannot start, and otherwise pdftoppm's own exit status.
int run(const std::vector<std::string>& argv)
{
    static const char* const usage =
        "usage: pdf-sample OUT.pdf [--render PREFIX] [--password OPEN] [PAGE.emf ...]\n"
        "Writes a document that uses every feature of the PDF library (without metafiles, two\n"
        "pages of its own); --render also turns it into PREFIX-1.png, ... with pdftoppm;\n"
        "--password sets an open password.\n";
    std::string out, render, password;
    std::vector<std::string> pages;
    // Index 0 is the program name.
    for (size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "--help" || argv[i] == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Any other argument that starts with a dash is rejected, but a lone "-" has size 1 and is
        // taken as a path.
        if (argv[i].size() > 1 && argv[i][0] == '-' && argv[i] != "--render" &&
            argv[i] != "--password") {
            std::fprintf(stderr, "pdf-sample: unknown option %s\n%s", argv[i].c_str(), usage);
            return 2;
        }
        // An option given as the last argument, with no value after it, falls through and is taken
        // as the output path or as a page.
        if (argv[i] == "--render" && i + 1 < argv.size())
            render = argv[++i];
        else if (argv[i] == "--password" && i + 1 < argv.size())
            password = argv[++i];
        else if (out.empty())
            out = argv[i];
        else
            pages.push_back(argv[i]);
    }
    if (out.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    // The folder name carries the process id, so two runs at once do not share generated files.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("pdf-sample-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    // With no metafiles given, three fixture pages are generated, so the last page differs from
    // the first and the picture watermark has a second page to land on.
    if (pages.empty()) {
        pages.push_back(test::writeEmfPage((work / "p1.emf").string(),
                                           u"Page one: links, notes and form fields\n"
                                           u"Second line of text"));
        pages.push_back(test::writeEmfPage((work / "p2.emf").string(),
                                           u"Page two: the picture watermark\nMore text"));
        pages.push_back(test::writeEmfPage((work / "p3.emf").string(), u"Page three"));
    }
    const std::string stamp = writeStampPicture((work / "stamp.png").string());

    CPDFDocument doc(1, 6, false);
    // The stamp storage is the work folder, where the stamp picture is written below and later
    // named only as stamp.png.
    doc.SetStorage(pdfStorageStamps, u16(work.string()));
    doc.embedFonts = 1;
    // A page that fails to load is reported and skipped; the run stops only when none loads.
    for (const std::string& path : pages)
        if (!doc.AddPage(u16(path), nullptr, false, RectF(0, 0, 0, 0)))
            std::fprintf(stderr, "skipped %s: not a readable metafile\n", path.c_str());
    if (doc.GetPageCount() == 0)
        return 1;
    // Trim every page by 10 points on each side, as for a smaller document page.
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        CPDFPage* page = doc.GetPage(i);
        const RectF b = page->GetPageBox("CropBox");
        page->Add("CropBox",
                  new (&doc, nullptr) CPDFRectangle(b.X + 10, b.Y + 10, b.Width - 10, b.Height - 10));
    }
    doc.ProcessFonts();

    // With a single loaded page, first and last are the same page and the jump link points at its
    // own page.
    CPDFPage* first = doc.GetPage(0);
    CPDFPage* last = doc.GetPage(doc.GetPageCount() - 1);
    auto* web = new (&doc, nullptr) CPDFLinkAnnotation(CRectF(0, 0, 0, 0));
    // A 340 by 30 point strip, 60 points from the top and from the left of the page.
    web->set_Rect(place(first, 60, 60, 400, 90));
    web->address = u"https://example.com/über";
    web->set_Width(1.0);
    web->set_Visible(1);
    web->set_Color(0x00FF0000);
    web->set_HMode(pdfHighlightInvert);
    web->actionKind = pdfActionURI;
    first->InsertAnnotation(web, nullptr);
    // The second link has no visible border and jumps to the last page, showing it from 50, 700.
    auto* jump = new (&doc, nullptr) CPDFLinkAnnotation(CRectF(0, 0, 0, 0));
    jump->set_Rect(place(first, 60, 92, 300, 115));
    jump->set_Width(1.0);
    jump->set_Visible(0);
    jump->actionKind = pdfActionGoTo;
    jump->destination.page = last;
    jump->destination.fitKind = pdfFitXYZ;
    jump->destination.left = 50;
    jump->destination.top = 700;
    first->InsertAnnotation(jump, nullptr);

    // icons and colours are indexed together; each note gets a 20 point square, at x 420, 460 and
    // 500 for i = 0, 1 and 2.
    const char16_t* icons[] = {u"Comment", u"Help", u"Note"};
    const uint32_t colours[] = {0x0000FFFF, 0x00FFCC66, 0x0066CC66};
    for (int i = 0; i < 3; ++i) {
        auto* note = new (&doc, nullptr) CPDFTextAnnotation(CRectF(0, 0, 0, 0));
        note->set_Name(icons[i]);
        note->set_Author(u"Reviewer");
        note->set_Contents(std::u16string(u"A ") + icons[i] + u" note\nwith two lines");
        note->set_Color(colours[i]);
        SYSTEMTIME t;
        t.wYear = 2004, t.wMonth = 1, t.wDay = 14, t.wHour = 12;
        note->set_Modified(t);
        note->set_Rect(place(first, 420 + i * 40, 60, 440 + i * 40, 80));
        first->InsertAnnotation(note, nullptr);
    }

    // The text watermark below uses the title, user and pages placeholders; the date and time ones
    // are set as well.
    CPDFWatermarkInfo* wm = doc.GetWatermarkInfo();
    wm->titlePlaceholder = u"%TITLE%";
    wm->datePlaceholder = u"%DATE%";
    wm->pagesPlaceholder = u"%PAGES%";
    wm->userPlaceholder = u"%USER%";
    wm->timePlaceholder = u"%TIME%";
    wm->author = u"A. Writer";
    wm->title = u"Sample";
    wm->substitute = 1;
    // Every page gets one watermark: the second page (i == 1) the picture, every other page the
    // text, so a one-page document has no picture watermark.
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        CPDFPage* page = doc.GetPage(i);
        auto* mark = new (&doc, nullptr) CPDFWatermarkAnnotation(CRectF(0, 0, 0, 0), 1);
        CPDFWatermarkPosition position;
        // identity is a local of this iteration, so the pointer stored in position is valid only
        // until the iteration ends.
        Matrix identity;
        position.transform = &identity;
        mark->SetPosition(position);
        if (i == 1) {
            mark->appearance.kind = pdfWatermarkPicture;
            mark->appearance.picturePath = u"stamp.png";
            mark->appearance.rotation = -15;
            mark->appearance.transparency = 0.3;
        } else {
            mark->appearance.kind = pdfWatermarkText;
            mark->appearance.text = u"%TITLE% by %USER%, %PAGES% pages";
            mark->appearance.rotation = 45;
            mark->appearance.transparency = 0.6;
            mark->appearance.color = 0x000000C0;
            mark->appearance.fontSize = 36;
            mark->appearance.faceName = u"Arial";
            mark->appearance.bold = true;
        }
        // The rectangle is read after the appearance is applied, then moved with its width and
        // height kept so its lower-left corner sits at a quarter of the crop box's width and 30%
        // of its height.
        mark->ApplyAppearanceInfo(1);
        CRectF r = mark->get_Rect();
        const RectF box = page->GetPageBox("CropBox");
        // With a crop box at X 10 and 592 wide, x is 0.25 * 592 + 10 = 158.
        const double x = 0.25 * box.Width + box.X, y = 0.3 * box.Height + box.Y;
        // Both edges move by the same amount: left 0 and right 200 with x 158 give left 158 and
        // right 358.
        r.right += x - r.left;
        r.top += y - r.bottom;
        r.left = x;
        r.bottom = y;
        mark->set_Rect(r);
        page->InsertAnnotation(mark, nullptr);
    }

    // y is a top-down position on the first page, advanced past each control; next gives a 200
    // point wide rectangle at y and adds the height plus a 12 point gap, so next(24) at 400 spans
    // 400 to 424 and leaves y at 436.
    double y = 400;
    auto next = [&](double height) {
        const CRectF r = place(first, 300, y, 500, y + height);
        y += height + 12;
        return r;
    };
    // The static_cast relies on InsertControl returning a control of the requested kind; the same
    // holds for every cast below.
    auto* button = static_cast<CPDFPushButton*>(first->InsertControl(u"Send", pdfPushButton, nullptr));
    button->SetCaption(pdfStateNormal, u"Send form");
    button->SetDescription(u"Sends the form");
    button->SetRect(next(24), 0);
    CPDFControl* check = first->InsertControl(u"Agree", pdfCheckBox, nullptr);
    check->SetState(1);
    check->SetDescription(u"Tick to agree");
    // The check box is placed by hand as a 16 point square, then y moves on by 28, to 464.
    check->SetRect(place(first, 300, y, 316, y + 16), 0);
    y += 28;
    std::vector<CPDFToggleButton*> radios;
    for (int i = 0; i < 3; ++i) {
        // All three radio buttons are inserted under the one field name "Size" and differ only by
        // export value, placed 30 points apart.
        auto* radio = static_cast<CPDFToggleButton*>(first->InsertControl(u"Size", pdfRadioButton, nullptr));
        radio->SetExportValue(i == 0 ? u"Small" : i == 1 ? u"Medium" : u"Large");
        radio->SetDescription(u"Pick a size");
        radio->SetRect(place(first, 300 + i * 30, y, 316 + i * 30, y + 16), 0);
        radios.push_back(radio);
    }
    y += 28;
    auto* edit = static_cast<CPDFEditBox*>(first->InsertControl(u"Name", pdfEditBox, nullptr));
    edit->SetValue(u"Jane Doe");
    edit->SetDescription(u"Your name");
    edit->SetRect(next(22), 0);
    auto* list = static_cast<CPDFChoice*>(first->InsertControl(u"Colours", pdfListBox, nullptr));
    for (const char16_t* item : {u"Red", u"Green", u"Blue"})
        list->InsertItem(1000, item, u"");
    list->SetCurrentSelection(1);
    list->SetRect(next(48), 0);
    auto* combo = static_cast<CPDFComboBox*>(first->InsertControl(u"Country", pdfComboBox, nullptr));
    for (const char16_t* item : {u"France", u"Germany", u"Italy"})
        combo->InsertItem(1000, item, u"");
    combo->SetDefaultItem(0);
    combo->SetCurrentSelection(2);
    // The edit flag is added to the flags the combo box already has, not put in their place.
    combo->SetFlags(combo->GetFlags() | pdfFlagEdit);
    combo->SetDescription(u"Where you live");
    combo->SetRect(next(22), 0);
    // Selects "Medium", the second radio button, only after every control has been placed.
    radios[1]->SetState(1);

    CPDFOutlineItem* root = doc.GetOutlines();
    // Each page gets a top-level entry "Page N" (i = 0 gives "Page 1") and under it one "Section"
    // entry, both opening that page.
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        auto* item = new CPDFOutlineItem(&doc, u"");
        item->title = u"Page " + u16(std::to_string(i + 1));
        item->destination.page = doc.GetPage(i);
        item->destination.fitKind = pdfFitXYZ;
        item->destination.left = 20;
        item->destination.top = 760;
        root->InsertOutlineItem(item, 0xFFFFFFFF);
        auto* child = new CPDFOutlineItem(&doc, u"Section");
        child->destination.page = doc.GetPage(i);
        child->destination.fitKind = pdfFitXYZ;
        item->InsertOutlineItem(child, 0xFFFFFFFF);
    }

    CPDFDocumentInfo* info = doc.GetDocInfo();
    info->title = u"Sample";
    info->author = u"A. Writer";
    info->subject = u"Every feature of the PDF library";
    info->keywords = u"sample, test";
    info->creator = u"pdf-sample";
    info->producer = u"corvane";
    doc.SetThumbnails(0, doc.GetPageCount() - 1, CThumbnailInfo(1, 106, 106));
    // Encryption is set up only when a password was given; the owner password is a fixed text.
    if (!password.empty()) {
        CPDFSecurityInfo* security = doc.GetSecurityInfo();
        security->encrypt = 1;
        security->openPassword = u16(password);
        security->writePassword = u"owner";
        security->keyLength = 128;
        security->permissions = 0x4 | 0x800;
    }
    // The work folder is removed whether or not saving succeeded.
    const bool saved = doc.Save(u16(out), nullptr);
    std::filesystem::remove_all(work);
    if (!saved) {
        std::fprintf(stderr, "not saved: %s\n", doc.LastError().c_str());
        return 1;
    }
    std::printf("wrote %s (%d pages)\n", out.c_str(), doc.GetPageCount());
    if (!render.empty()) {
        // pdftoppm renders each page to PNG at 60 dots per inch, and is given the open password
        // when the file was encrypted.
        std::vector<std::string> args = {"pdftoppm", "-png", "-r", "60"};
        if (!password.empty())
            args.insert(args.end(), {"-upw", password});
        args.insert(args.end(), {out, render});
        // The pointers come from the strings in args, which stay unchanged until pdftoppm has been
        // waited for.
        std::vector<char*> v;
        for (std::string& a : args)
            v.push_back(a.data());
        v.push_back(nullptr);
        pid_t pid;
        // posix_spawnp searches PATH for pdftoppm; if it cannot be started the run ends with 1.
        if (posix_spawnp(&pid, "pdftoppm", nullptr, nullptr, v.data(), environ) != 0)
            return 1;
        int status = 0;
        waitpid(pid, &status, 0);
        // A pdftoppm ended by a signal also yields 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // main only copies argv into strings for run.
    return run(std::vector<std::string>(argv, argv + argc));
}
