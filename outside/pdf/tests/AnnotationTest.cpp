// Links and notes as a viewer reads them back.

#include <filesystem>

#include <cairo.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Annotations = PdfTest;

// Builds a link with border width 1, an invisible border and invert highlight; the tests below
// rely on the invisible border writing /Border [0 0 0]. CRectF takes left, right, top, bottom, as
// the /Rect checks below show.
CPDFLinkAnnotation* link(CPDFDocument& doc, const CRectF& rect)
{
    auto* a = new (&doc, nullptr) CPDFLinkAnnotation(CRectF(0, 0, 0, 0));
    a->set_Rect(rect);
    a->set_Width(1.0);
    a->set_Visible(0);
    a->set_HMode(pdfHighlightInvert);
    return a;
}

TEST_F(Annotations, WebLinksOpenTheirAddress)
{
    CPDFDocument doc;
    addPages(doc, 1);
    struct Case {
        std::u16string address;
        std::string uri;
    } cases[] = {
        {u"https://example.com/a?b=c", "https://example.com/a?b=c"},
        {u"https://example.com/über uns", "https://example.com/%C3%BCber%20uns"},
        {u"", ""}, // still a web link, to nowhere
    };
    // Each address is written through uriBytes, so the space and "ü" come back %-escaped; the
    // empty address still makes a URI action.
    for (const Case& c : cases) {
        CPDFLinkAnnotation* a = link(doc, CRectF(72, 200, 700, 680));
        a->address = c.address;
        a->actionKind = pdfActionURI;
        doc.GetPage(0)->InsertAnnotation(a, nullptr);
    }
    auto pdf = saveAndOpen(doc);
    for (int i = 0; i < 3; ++i) {
        QPDFObjectHandle a = annotation(*pdf, 0, "/Link", i);
        ASSERT_TRUE(a.isDictionary());
        // /Rect is read back as [left bottom right top]: CRectF(72, 200, 700, 680) is left 72,
        // right 200, top 700, bottom 680.
        EXPECT_EQ(numbers(a.getKey("/Rect")), (std::vector<double>{72, 680, 200, 700}));
        EXPECT_TRUE(a.getKey("/A").getKey("/S").isNameAndEquals("/URI"));
        EXPECT_EQ(a.getKey("/A").getKey("/URI").getStringValue(), cases[i].uri);
        // Width 0 because the helper made the border invisible, whatever its width.
        EXPECT_EQ(numbers(a.getKey("/Border")), (std::vector<double>{0, 0, 0}));
        EXPECT_FALSE(a.hasKey("/Dest"));
    }
}

TEST_F(Annotations, DocumentLinksLeadToTheirDestination)
{
    CPDFDocument doc;
    addPages(doc, 3);
    struct Case {
        const char* what;
        int page; // -1: none
        int fit;
        CRectF rect;
        double zoom;
        int expectedPage;
        std::string expectedFit;
        std::vector<double> expectedNumbers; // after the fit name; NaN for null
    } cases[] = {
        {"point kept", 2, pdfFitXYZ, CRectF(50, 150, 700, 650), 0, 2, "/XYZ", {50, 700, -1}},
        {"whole page", 1, pdfFitXYZ, CRectF(0, 0, 0, 0), 0, 1, "/Fit", {}},
        {"no target page", -1, pdfFitXYZ, CRectF(72, 200, 700, 680), 0, 0, "/XYZ", {72, 700, -1}},
        {"zoomed", 1, pdfFitXYZ, CRectF(10, 20, 30, 5), 2, 1, "/XYZ", {10, 30, 2}},
        {"rectangle", 2, pdfFitRectangle, CRectF(10, 20, 30, 5), 0, 2, "/FitR", {10, 5, 20, 30}},
        {"page", 2, pdfFitPage, CRectF(10, 20, 30, 5), 0, 2, "/Fit", {}},
        {"width", 2, pdfFitWidth, CRectF(10, 20, 30, 5), 0, 2, "/FitH", {30}},
    };
    // Expected results: an all-zero rectangle with /XYZ becomes /Fit. A link without a target page
    // leads to the page holding it, page 0. /XYZ keeps left and top and writes a zoom of 0 as
    // null. /FitR writes left, bottom, right, top, and /FitH writes only the top.
    for (const Case& c : cases) {
        CPDFLinkAnnotation* a = link(doc, CRectF(72, 200, 700, 680));
        a->actionKind = pdfActionGoTo;
        a->destination.page = c.page < 0 ? nullptr : doc.GetPage(c.page);
        a->destination.fitKind = c.fit;
        a->destination.left = c.rect.left;
        a->destination.right = c.rect.right;
        a->destination.top = c.rect.top;
        a->destination.bottom = c.rect.bottom;
        a->destination.zoom = c.zoom;
        doc.GetPage(0)->InsertAnnotation(a, nullptr);
    }
    auto pdf = saveAndOpen(doc);
    auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    int i = 0;
    for (const Case& c : cases) {
        QPDFObjectHandle dest = annotation(*pdf, 0, "/Link", i++).getKey("/Dest");
        ASSERT_TRUE(dest.isArray()) << c.what;
        // The target is compared by object identity with the saved file's pages in order, so index
        // 0 is the link's own page.
        EXPECT_EQ(dest.getArrayItem(0).getObjGen(),
                  pages[static_cast<size_t>(c.expectedPage)].getObjectHandle().getObjGen())
            << c.what;
        EXPECT_TRUE(dest.getArrayItem(1).isNameAndEquals(c.expectedFit)) << c.what;
        ASSERT_EQ(dest.getArrayNItems(), 2 + static_cast<int>(c.expectedNumbers.size())) << c.what;
        for (size_t k = 0; k < c.expectedNumbers.size(); ++k) {
            QPDFObjectHandle v = dest.getArrayItem(static_cast<int>(k) + 2);
            // A negative expected number marks an entry that must be null, as for the zero zoom in
            // the /XYZ cases.
            if (c.expectedNumbers[k] < 0)
                EXPECT_TRUE(v.isNull()) << c.what;
            else
                EXPECT_DOUBLE_EQ(v.getNumericValue(), c.expectedNumbers[k]) << c.what;
        }
    }
}

TEST_F(Annotations, BorderAndHighlightFollowTheSettings)
{
    CPDFDocument doc;
    addPages(doc, 1);
    const std::pair<int, const char*> modes[] = {{pdfHighlightNone, "/N"},
                                                 {pdfHighlightInvert, "/I"},
                                                 {pdfHighlightOutline, "/O"},
                                                 {pdfHighlightPush, "/P"},
                                                 {7, "/I"}};
    // Mode 7 is none of the named modes and falls back to /I. Only the push mode is made visible,
    // so only it writes the width 2.5 in /Border. 0x000000FF is pure red.
    for (const auto& [mode, name] : modes) {
        CPDFLinkAnnotation* a = link(doc, CRectF(10, 20, 30, 40));
        a->set_HMode(mode);
        a->set_Visible(mode == pdfHighlightPush);
        a->set_Width(2.5);
        a->set_Color(0x000000FF);
        doc.GetPage(0)->InsertAnnotation(a, nullptr);
    }
    auto pdf = saveAndOpen(doc);
    for (int i = 0; i < 5; ++i) {
        QPDFObjectHandle a = annotation(*pdf, 0, "/Link", i);
        EXPECT_TRUE(a.getKey("/H").isNameAndEquals(modes[i].second)) << i;
        EXPECT_EQ(numbers(a.getKey("/Border")),
                  (std::vector<double>{0, 0, modes[i].first == pdfHighlightPush ? 2.5 : 0}));
        EXPECT_EQ(numbers(a.getKey("/C")), (std::vector<double>{1, 0, 0}));
    }
}

TEST_F(Annotations, InsertionKeepsOrderOrGoesAfterTheGivenAnnotation)
{
    CPDFDocument doc;
    addPages(doc, 1);
    CPDFPage* page = doc.GetPage(0);
    CPDFLinkAnnotation* a = link(doc, CRectF(1, 2, 3, 4));
    CPDFLinkAnnotation* b = link(doc, CRectF(1, 2, 3, 4));
    CPDFLinkAnnotation* c = link(doc, CRectF(1, 2, 3, 4));
    page->InsertAnnotation(a, nullptr);
    page->InsertAnnotation(b, nullptr);
    // A null second argument appends, so c inserted after a lands between a and b; a null
    // annotation is refused with false.
    page->InsertAnnotation(c, a);
    EXPECT_EQ(page->Annotations(), (std::vector<CPDFAnnotation*>{a, c, b}));
    EXPECT_FALSE(page->InsertAnnotation(nullptr, nullptr));
}

TEST_F(Annotations, NotesCarryIconAuthorTextColourDateAndPopup)
{
    CPDFDocument doc;
    addPages(doc, 1);
    const std::pair<std::u16string, const char*> icons[] = {
        {u"Comment", "/Comment"}, {u"Help", "/Help"}, {u"Note", "/Note"}, {u"Other", "/Note"}};
    // "Other" is not a known icon name and falls back to /Note.
    for (const auto& [name, expected] : icons) {
        auto* note = new (&doc, nullptr) CPDFTextAnnotation(CRectF(0, 0, 0, 0));
        note->set_Name(name);
        note->set_Author(u"Zoë Reviewer");
        note->set_Contents(u"Line one\nΚείμενο δύο");
        note->set_Color(0x000080FF);
        SYSTEMTIME t;
        t.wYear = 2004, t.wMonth = 1, t.wDay = 14, t.wHour = 12;
        note->set_Modified(t);
        note->set_Rect(CRectF(100, 300, 700, 600));
        doc.GetPage(0)->InsertAnnotation(note, nullptr);
    }
    auto pdf = saveAndOpen(doc);
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle note = annotation(*pdf, 0, "/Text", i);
        ASSERT_TRUE(note.isDictionary());
        EXPECT_TRUE(note.getKey("/Name").isNameAndEquals(icons[i].second));
        EXPECT_EQ(note.getKey("/T").getUTF8Value(), "Zoë Reviewer");
        EXPECT_EQ(note.getKey("/Contents").getUTF8Value(), "Line one\nΚείμενο δύο");
        const std::vector<double> c = numbers(note.getKey("/C"));
        ASSERT_EQ(c.size(), 3u);
        EXPECT_NEAR(c[0], 1, 1e-3);
        // 0x000080FF has red byte FF, green 0x80 and blue 0.
        EXPECT_NEAR(c[1], 128 / 255.0, 1e-3);
        EXPECT_NEAR(c[2], 0, 1e-3);
        EXPECT_EQ(note.getKey("/M").getStringValue(), "D:20040114120000");
        // The icon at the rectangle's top-left corner, drawn by the library.
        EXPECT_EQ(numbers(note.getKey("/Rect")), (std::vector<double>{100, 680, 120, 700}));
        EXPECT_TRUE(note.getKey("/AP").getKey("/N").isStream());
        QPDFObjectHandle popup = note.getKey("/Popup");
        ASSERT_TRUE(popup.isDictionary());
        EXPECT_TRUE(popup.getKey("/Subtype").isNameAndEquals("/Popup"));
        // The popup points back at its note and is itself listed on the page, at the same position
        // among popups as its note among notes.
        EXPECT_EQ(popup.getKey("/Parent").getObjGen(), note.getObjGen());
        EXPECT_EQ(annotation(*pdf, 0, "/Popup", i).getObjGen(), popup.getObjGen());
    }
}

TEST_F(Annotations, NoteIconPicturesComeFromTheCommentsStorage)
{
    // A PNG named after the icon in the comments storage directory is drawn as an image in that
    // note's appearance; only Help has one here, so Comment's appearance uses no image.
    const std::filesystem::path icons = dir / "icons";
    std::filesystem::create_directory(icons);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
    cairo_surface_write_to_png(s, (icons / "Help.png").c_str());
    cairo_surface_destroy(s);

    CPDFDocument doc;
    doc.SetStorage(pdfStorageComments, u16(icons.string()));
    EXPECT_EQ(doc.GetStorage(pdfStorageComments), u16(icons.string()));
    addPages(doc, 1);
    for (const char16_t* name : {u"Help", u"Comment"}) {
        auto* note = new (&doc, nullptr) CPDFTextAnnotation(CRectF(10, 30, 700, 680));
        note->set_Name(name);
        doc.GetPage(0)->InsertAnnotation(note);
    }
    auto pdf = saveAndOpen(doc);
    // Looks for an /Image XObject among the appearance form's resources; a form without an
    // /XObject dictionary counts as using none.
    auto usesImage = [](QPDFObjectHandle form) {
        QPDFObjectHandle xobjects = form.getDict().getKey("/Resources").getKey("/XObject");
        for (const std::string& key : xobjects.isDictionary() ? xobjects.getKeys()
                                                               : std::set<std::string>())
            if (xobjects.getKey(key).getDict().getKey("/Subtype").isNameAndEquals("/Image"))
                return true;
        return false;
    };
    EXPECT_TRUE(usesImage(annotation(*pdf, 0, "/Text", 0).getKey("/AP").getKey("/N")));
    EXPECT_FALSE(usesImage(annotation(*pdf, 0, "/Text", 1).getKey("/AP").getKey("/N")));
}

} // namespace
} // namespace pdf::test
