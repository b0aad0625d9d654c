// The host driven as the Word converter drives it, from opening a file to printing it to the
// virtual printer: what it reports about positions is checked against the printed pages.

#include <gtest/gtest.h>

#include "outside/office/OfficeHost.h"
#include "outside/office/common/OfficeErrors.h"
#include "outside/office/testing/PackageBuilder.h"
#include "outside/office/testing/PrintedText.h"
#include "outside/office/word/tests/SampleDocuments.h"
#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/SpoolFolder.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/Dispatch.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/gdi/Font.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

using namespace corvane;
using namespace corvane::office;
using com::Variant;
using platform::toUtf8;
namespace fixtures = corvane::office::testing;

namespace {

// Class id under which SetUp registers the notification object.
constexpr com::CLSID kNotifyClass = com::GuidOf("{7D1E2A10-9C3D-4E5F-8A1B-2C3D4E5F6A7C}");
// The printer's id, under which the spool folder lists its jobs.
const std::string kPrinterGuid = "{B1B2C3D4-E5F6-4789-8ABC-DEF012345679}";
// Marker text typed into a hidden box; the test then looks for it in page one's text.
const std::u16string kMarker = u"$#guid{6B29FC40-CA47-1067-B31D-00DD010662DA}#$";

// Automation object for the printer's notifyClass. Its one member, OnAddedJob, has dispatch id 1
// and takes one argument, which it appends as a string to the fixture's list, so a test can count
// the jobs added after PrintOut.
class Notified : public com::DispatchObject<Notified, com::IDispatch> {
public:
    explicit Notified(std::vector<std::u16string>& ids) : ids_(ids) {}
    static std::span<const com::DispatchMember<Notified>> Members() {
        static const com::DispatchMember<Notified> members[] = {
            {1, u"OnAddedJob", com::DISPATCH_METHOD, 1,
             [](Notified& self, com::DispatchArgs& a, Variant&) {
                 self.ids_.push_back(a.Str(0));
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    // Refers to the fixture's list itself, not a copy.
    std::vector<std::u16string>& ids_;
};

// get, call and put wrap property get, method call and property put on the variant's dispatch
// interface. Arguments go by position, and call also takes named ones.
Variant get(const Variant& o, std::u16string_view name, std::vector<Variant> args = {}) {
    return com::GetProperty(o.dispatch(), name, std::move(args));
}
Variant call(const Variant& o, std::u16string_view name, std::vector<Variant> args = {},
             std::vector<com::NamedArg> named = {}) {
    return com::CallMethod(o.dispatch(), name, std::move(args), std::move(named));
}
void put(const Variant& o, std::u16string_view name, Variant v) {
    com::PutProperty(o.dispatch(), name, std::move(v));
}

// A rectangle on a page numbered from 1, as the host reports pages through Information.
struct Rect {
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A text without the characters that print nothing (paragraph marks, note marks, objects).
std::u16string printable(std::u16string text) {
    // Drops every code unit below 32, so "a\rb" becomes "ab".
    std::erase_if(text, [](char16_t c) { return c < 32; });
    return text;
}

class WordPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the notification class under a ProgID, then a 600 dpi virtual printer whose
        // notifyClass names that ProgID. The factory captures this, so each Notified writes into
        // this fixture's list.
        com::RegisterInprocClass(kNotifyClass, u"test.WordNotified",
                                 [this] { return com::ComPtr<com::IUnknown>(new Notified(notified)); });
        ASSERT_TRUE(vesk::registerPrinter({.name = "Corvane PDF", .guid = kPrinterGuid, .dpiX = 600,
                                           .dpiY = 600, .notifyClass = "test.WordNotified"}));
    }
    // Only the class registration is undone here.
    void TearDown() override { com::RevokeInprocClass(kNotifyClass); }

    // Opens through Documents.Open with named arguments, hidden and read-only, then activates the
    // document so the application's Selection and ActiveWindow work on it. The password defaults
    // to "x": the last test shows a plain file opens with it and an encrypted one refuses it.
    Variant open(const std::filesystem::path& file, const char16_t* password = u"x") {
        Variant documents = get(app, u"Documents");
        Variant doc = call(documents, u"Open", {},
                           {{u"FileName", platform::toUtf16(file.string())}, {u"Visible", 0},
                            {u"ReadOnly", 1}, {u"PasswordDocument", password}});
        call(doc, u"Activate");
        return doc;
    }

    // The link rectangle as the converter measures it: from the link's start, one character at
    // a time, while the page and the line stay the same and x grows.
    Rect linkRect(const Variant& range) {
        Variant sel = get(app, u"Selection");
        // Collapses the selection to the link's start and records the page (item 3), y (item 6)
        // and x (item 5) there, the same items the loop reads at each step.
        const int32_t start = get(range, u"Start").ToI4(), end = get(range, u"End").ToI4();
        put(sel, u"Start", start);
        put(sel, u"End", start);
        Rect r;
        r.page = get(sel, u"Information", {3}).ToI4();
        const double y0 = get(sel, u"Information", {6}).ToR8();
        const double x0 = get(sel, u"Information", {5}).ToR8();
        double lastX = -1, aveWidth = 0, height = 0;
        while (get(sel, u"Start").ToI4() <= end) {
            const int page = get(sel, u"Information", {3}).ToI4();
            const double y = get(sel, u"Information", {6}).ToR8();
            const double x = get(sel, u"Information", {5}).ToR8();
            // The walk stops when the page or y changes, when x does not grow, when MoveRight
            // moves nothing, or past the range's end. Each step that passes keeps that character's
            // x, its font's average width and the tallest height so far.
            if (page != r.page || y != y0 || x == lastX) break;
            lastX = x;
            Variant font = get(sel, u"Font");
            gdi::LogFont lf;
            lf.height = -static_cast<int32_t>(get(font, u"Size").ToR8());
            lf.italic = get(font, u"Italic").ToI4() != 0;
            lf.faceName = get(font, u"Name").ToString();
            const auto tm = gdi::Font(lf).metrics();
            aveWidth = tm.aveCharWidth;
            height = std::max<double>(height, tm.height);
            if (call(sel, u"MoveRight", {1, 1}).ToI4() == 0) break;
        }
        r.left = x0;
        r.top = y0;
        // The right edge is the last x plus half an average character; a last x of 200 with an
        // average width of 6 gives 203.
        r.right = lastX + aveWidth / 2;
        r.bottom = y0 + height;
        return r;
    }

    // The rectangle of a range on one line: from where it starts to where it ends, one line high.
    Rect rangeRect(const Variant& range) {
        Variant sel = get(app, u"Selection");
        // Selects the range and reads where it starts, then collapses the selection to the range's
        // end to read the right edge; the font used for the height is the one at that collapsed
        // point.
        call(range, u"Select");
        Rect r;
        r.page = get(sel, u"Information", {3}).ToI4();
        r.left = get(sel, u"Information", {5}).ToR8();
        r.top = get(sel, u"Information", {6}).ToR8();
        put(sel, u"Start", get(sel, u"End").ToI4());
        r.right = get(sel, u"Information", {5}).ToR8();
        gdi::LogFont lf;
        lf.height = -static_cast<int32_t>(get(get(sel, u"Font"), u"Size").ToR8());
        lf.faceName = get(get(sel, u"Font"), u"Name").ToString();
        r.bottom = r.top + gdi::Font(lf).metrics().height;
        return r;
    }

    std::vector<std::vector<fixtures::PrintedChar>> printedPages() {
        // Exactly one job is expected for this printer; with none, an empty list comes back after
        // the failed expectation. The page count comes from the job's TotalPages, and page files
        // are numbered from 1.
        const auto jobs = vesk::SpoolFolder::Default().listJobs(kPrinterGuid);
        EXPECT_EQ(jobs.size(), 1u);
        std::vector<std::vector<fixtures::PrintedChar>> pages;
        if (jobs.empty()) return pages;
        const int count = std::stoi(jobs.back().properties.at("TotalPages"));
        for (int p = 1; p <= count; ++p) {
            const auto file = jobs.back().folder / vesk::SpoolFolder::pageFileName(p);
            pages.push_back(fixtures::printedChars(emf::Metafile::fromFile(file.string())));
            // Also appends each page's text to pageTexts, which is never cleared here, so a test
            // that prints twice must clear it and the spool first.
            pageTexts.push_back(emf::pageText(file.string()));
        }
        return pages;
    }

    // Members are built in declaration order: the temporary directory, then the variables pointing
    // the registry and spool into it, and only after those the application.
    test::TempDir dir;
    test::ScopedEnv registry{"CORVANE_REGISTRY_DIR", (dir / "registry").string()};
    test::ScopedEnv spool{"VESK_SPOOL_DIR", (dir / "spool").string()};
    std::vector<std::u16string> notified;
    std::vector<std::u16string> pageTexts;
    Variant app{CreateApplication(DocumentKind::Word)};
};

} // namespace

TEST_F(WordPrinting, ReportedPositionsHoldThePrintedTextAndTheMarkerIsOnPageOne) {
    // The converter's extension rules name Word files .doc; the content decides.
    const auto file = dir / "report.doc";
    word::test::sampleDocument().save(file);
    Variant doc = open(file);
    Variant selection = get(app, u"Selection");

    // Prepares the document as the converter does. It clears the undo history so the final undo
    // loop stops at this state, switches to the virtual printer, unprotects the document and stops
    // tracking revisions.
    call(doc, u"UndoClear");
    const std::u16string previousPrinter = get(app, u"ActivePrinter").ToString();
    put(app, u"ActivePrinter", u"Corvane PDF");
    call(doc, u"Unprotect");
    put(doc, u"TrackRevisions", 0);
    Variant view = get(get(get(app, u"ActiveWindow"), u"ActivePane"), u"View");
    // For seek views 9 and 10, the whole story is cut and the view is set back to 0. The checks
    // after printing expect neither "Sample header" nor "Page " on any page.
    for (int seek : {9, 10}) {
        put(view, u"SeekView", seek);
        call(selection, u"WholeStory");
        call(selection, u"Cut");
        put(view, u"SeekView", 0);
    }

    // What the converter reports: links, comment scopes, revisions, form fields.
    struct Expect {
        Rect rect;
        std::u16string text;
    };
    std::vector<Expect> expected;
    Variant links = get(doc, u"Hyperlinks");
    // Collections count from 1, so Count is the last item. Links are measured with linkRect and
    // the rest with rangeRect, and each expected text has its control characters removed.
    for (int i = 1; i <= get(links, u"Count").ToI4(); ++i) {
        Variant range = get(get(links, u"Item", {i}), u"Range");
        expected.push_back({linkRect(range), printable(get(range, u"Text").ToString())});
    }
    for (const char16_t* collection : {u"Comments", u"Revisions", u"FormFields"}) {
        Variant items = get(doc, collection);
        for (int i = 1; i <= get(items, u"Count").ToI4(); ++i) {
            Variant item = get(items, u"Item", {i});
            // A comment is located by its Scope, the commented text; revisions and form fields use
            // Range.
            Variant range = get(item, std::u16string_view(collection) == u"Comments" ? u"Scope" : u"Range");
            expected.push_back({rangeRect(range), printable(get(range, u"Text").ToString())});
        }
    }
    // The sum is written in the order the collections are read: links, then comments, revisions
    // and form fields.
    ASSERT_EQ(expected.size(), 4u + 1 + 3 + 3);

    // The job marker in an invisible text box on the first page, then print.
    call(selection, u"GoTo", {}, {{u"What", 1}, {u"Which", 1}});
    Variant box = call(get(doc, u"Shapes"), u"AddTextbox", {1, -120.0, 0.0, 100.0, 100.0});
    // The box has no fill and no line, and its marker text is cut to size 1 below, so the marker
    // reaches page one's printed text while taking almost no room.
    put(get(box, u"Fill"), u"Visible", 0);
    put(get(box, u"Line"), u"Visible", 0);
    call(box, u"Select");
    call(selection, u"TypeText", {kMarker});
    call(selection, u"WholeStory");
    put(get(selection, u"Font"), u"Size", 1);
    put(get(selection, u"Font"), u"ColorIndex", 8);
    // Prints the whole document to the active printer; exactly one job notification must have
    // arrived by the time PrintOut returns.
    call(doc, u"PrintOut", {},
         {{u"Range", 0}, {u"Item", 0}, {u"Copies", 1}, {u"PageType", 0}, {u"ManualDuplexPrint", 0},
          {u"Background", 1}, {u"PrintToFile", 0}});
    ASSERT_EQ(notified.size(), 1u);

    const auto pages = printedPages();
    // The sample is expected to print as two pages, with the target paragraph on the second.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pageTexts[0].find(kMarker), std::u16string::npos);
    for (const std::u16string& text : pageTexts) {
        EXPECT_EQ(text.find(u"Sample header"), std::u16string::npos); // cut before printing
        EXPECT_EQ(text.find(u"Page "), std::u16string::npos);
    }
    EXPECT_NE(pageTexts[1].find(u"The target paragraph."), std::u16string::npos);
    // Each expected rectangle is cut from its printed page, with page 1 at index 0.
    for (const Expect& e : expected) {
        ASSERT_GE(e.rect.page, 1);
        const std::u16string inside = fixtures::textInside(pages[e.rect.page - 1], e.rect.left,
                                                         e.rect.top, e.rect.right, e.rect.bottom);
        // The rectangle holds the text; a link's reaches half a character past its end, as the
        // converter draws it, so a neighbour may be caught too.
        EXPECT_NE(inside.find(e.text), std::u16string::npos)
            << toUtf8(inside) << " does not hold " << toUtf8(e.text) << " at " << e.rect.left
            << "," << e.rect.top << " - " << e.rect.right << "," << e.rect.bottom;
        // At most one extra printable character may fall inside, the neighbour a link's wider
        // rectangle can catch.
        EXPECT_LE(printable(inside).size(), e.text.size() + 1) << toUtf8(inside);
    }

    // Everything the run changed goes back.
    while (call(doc, u"Undo").ToBool()) {
    }
    // The undo loop above reverts every edit since UndoClear. The printer is then restored,
    // falling back to Corvane PDF when no printer was reported before.
    put(app, u"ActivePrinter", previousPrinter.empty() ? u"Corvane PDF" : previousPrinter);
    // After the undos, the document must count as saved, be protected again and hold no shapes, so
    // the marker box is gone.
    EXPECT_TRUE(get(doc, u"Saved").ToBool());
    EXPECT_EQ(get(doc, u"ProtectionType").ToI4(), 2);
    EXPECT_EQ(get(get(doc, u"Shapes"), u"Count").ToI4(), 0);
}

TEST_F(WordPrinting, PageListsPrintInTheirOrderAndPageTypesPick) {
    const auto file = dir / "report.docx";
    word::test::sampleDocument().save(file);
    Variant doc = open(file);
    put(app, u"ActivePrinter", u"Corvane PDF");
    // Range 4 with a page list prints the pages in list order, so page 2 of section 1 comes out
    // first.
    call(doc, u"PrintOut", {},
         {{u"Range", 4}, {u"Item", 0}, {u"Copies", 1}, {u"Pages", u"p2s1,p1s1"}, {u"PageType", 0},
          {u"ManualDuplexPrint", 0}, {u"Background", 1}, {u"PrintToFile", 0}});
    auto pages = printedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pageTexts[0].find(u"The target paragraph."), std::u16string::npos);
    EXPECT_NE(pageTexts[1].find(u"Introduction"), std::u16string::npos);

    // Even pages only: the second.
    std::filesystem::remove_all(dir / "spool");
    pageTexts.clear();
    // Only Range and PageType are passed; the other options are left out.
    call(doc, u"PrintOut", {}, {{u"Range", 0}, {u"PageType", 2}});
    pages = printedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pageTexts[0].find(u"The target paragraph."), std::u16string::npos);

    // A page the document does not have, and a printer that is not there.
    auto error = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const com::ComError& e) {
            return e.Error();
        }
        return com::S_OK;
    };
    // A page list naming page 7 must fail, and an unknown printer name must be refused without
    // changing the active printer.
    EXPECT_EQ(error([&] { call(doc, u"PrintOut", {}, {{u"Range", 4}, {u"Pages", u"p7s1"}}); }),
              officeError(4608));
    EXPECT_EQ(error([&] { put(app, u"ActivePrinter", u"Elsewhere"); }), officeError(5216));
    EXPECT_EQ(get(app, u"ActivePrinter").ToString(), u"Corvane PDF");
}

TEST_F(WordPrinting, OpeningNeedsTheRightPasswordAndAReadableFile) {
    const auto plain = dir / "plain.docx";
    word::test::sampleDocument().save(plain);
    const auto locked = dir / "locked.doc";
    // The locked copy is the sample encrypted with the password "open sesame" and saved under a
    // .doc name.
    fixtures::writeFile(locked, fixtures::encryptAgile(word::test::sampleDocument().bytes(), u"open sesame", 100));
    auto error = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const com::ComError& e) {
            return e.Error();
        }
        return com::S_OK;
    };
    // Opening fails with the same error both with no password given (the default "x") and with a
    // wrong one.
    EXPECT_EQ(error([&] { open(locked); }), static_cast<com::HRESULT>(0x800A1520));
    EXPECT_EQ(error([&] { open(locked, u"wrong"); }), static_cast<com::HRESULT>(0x800A1520));
    Variant doc = open(locked, u"open sesame");
    EXPECT_TRUE(get(doc, u"HasPassword").ToBool());
    EXPECT_FALSE(get(open(plain), u"HasPassword").ToBool());
    // Both documents stay open: the locked one is item 1 and the plain one item 2.
    EXPECT_EQ(get(get(app, u"Documents"), u"Count").ToI4(), 2);
    // Opening a document that is open gives the same document.
    EXPECT_EQ(open(plain).dispatch(), get(get(app, u"Documents"), u"Item", {2}).dispatch());

    // A missing file, an archive that begins like a zip and then stops, and a spreadsheet package
    // named .doc must each fail; the last two give the same error.
    EXPECT_EQ(error([&] { open(dir / "missing.docx"); }), officeError(5174));
    fixtures::writeFile(dir / "broken.docx", {'P', 'K', 3, 4, 0, 0});
    EXPECT_EQ(error([&] { open(dir / "broken.docx"); }), officeError(5792));
    fixtures::writeFile(dir / "sheet.doc", fixtures::PackageBuilder::workbook({""}).bytes());
    EXPECT_EQ(error([&] { open(dir / "sheet.doc"); }), officeError(5792));
}

TEST_F(WordPrinting, TextBoxesAnchoredInTableCellsPrintOnTheirLinesPages) {
    // A document that begins with a table long enough for two pages: the insertion point after
    // going to a page is in a cell, and a text box anchored there prints beside that cell's line.
    auto cell = [](const std::string& t) { return "<w:tc>" + word::test::paragraph(t) + "</w:tc>"; };
    // Eighty two-column rows run past one page, so each page starts inside the table.
    std::string rows;
    for (int i = 1; i <= 80; ++i)
        rows += "<w:tr>" + cell("row " + std::to_string(i)) + cell("right") + "</w:tr>";
    const auto file = dir / "table-first.docx";
    word::test::DocxFixture()
        .body("<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>" +
              rows + "</w:tbl>" + word::test::paragraph("After the table."))
        .save(file);
    Variant doc = open(file);
    Variant selection = get(app, u"Selection");
    put(app, u"ActivePrinter", u"Corvane PDF");

    struct Marked {
        std::u16string text;
        int page = 0;
        double lineTop = 0;
    };
    // One marker per page; the page and line top of each are filled in by the loop.
    std::vector<Marked> marks{{u"$#first-page-mark#$"}, {u"$#second-page-mark#$"}};
    for (size_t i = 0; i < marks.size(); ++i) {
        // GoTo with count i + 1 goes to that page. The selection there must be in a table, and its
        // page and line top are recorded for the checks after printing.
        call(selection, u"GoTo", {}, {{u"What", 1}, {u"Which", 1}, {u"Count", int(i + 1)}});
        ASSERT_EQ(get(selection, u"Information", {12}).ToBool(), true); // in a table
        marks[i].page = get(selection, u"Information", {3}).ToI4();
        marks[i].lineTop = get(selection, u"Information", {6}).ToR8();
        ASSERT_EQ(marks[i].page, int(i + 1));
        Variant box = call(get(doc, u"Shapes"), u"AddTextbox", {1, -120.0, 0.0, 100.0, 100.0});
        call(box, u"Select");
        call(selection, u"TypeText", {marks[i].text});
        call(selection, u"WholeStory");
        put(get(selection, u"Font"), u"Size", 1);
    }
    // Only Background and PrintToFile are passed, so the whole document prints.
    call(doc, u"PrintOut", {}, {{u"Background", 1}, {u"PrintToFile", 0}});

    const auto pages = printedPages();
    ASSERT_GE(pages.size(), 2u);
    for (const Marked& m : marks) {
        // Each marker must appear in its own page's text and on no other page.
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pageTexts[p].find(m.text) != std::u16string::npos, int(p + 1) == m.page)
                << toUtf8(m.text) << " on page " << p + 1;
        // The box's top is its line's top; its text starts within the box.
        const std::u16string inside =
            fixtures::textInside(pages[m.page - 1], -1e4, m.lineTop, 1e4, m.lineTop + 20);
        EXPECT_NE(inside.find(m.text), std::u16string::npos) << toUtf8(inside);
    }
}
