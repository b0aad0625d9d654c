// The PowerPoint host's object model driven late-bound as the PowerPoint importer drives it, and
// its printed slides checked against what it reports.

#include <gtest/gtest.h>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/powerpoint/PowerPointHost.h"
#include "outside/office/powerpoint/automation/PowerPointObjects.h"
#include "outside/office/powerpoint/layout/TextLayout.h"
#include "outside/office/powerpoint/model/Presentation.h"
#include "outside/office/package/Package.h"
#include "outside/office/testing/PackageBuilder.h"
#include "outside/office/testing/PrintedPages.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/time/OleDate.h"
#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office::powerpoint {
namespace {

using testing::PrintedPage;

// The helpers below make late-bound calls on the dispatch interface a Variant holds, with
// positional arguments only, so a call needing named arguments, as Open does, goes to CallMethod
// directly.
com::Variant get(const com::Variant& o, std::u16string_view name, std::vector<com::Variant> args = {})
{
    return com::GetProperty(o.dispatch(), name, std::move(args));
}
com::Variant call(const com::Variant& o, std::u16string_view name, std::vector<com::Variant> args = {})
{
    return com::CallMethod(o.dispatch(), name, std::move(args));
}
void put(const com::Variant& o, std::u16string_view name, com::Variant v)
{
    com::PutProperty(o.dispatch(), name, std::move(v));
}
// Collections are indexed from 1 with a 32-bit integer; with three slides, index 4 fails with
// E_INVALIDARG, as the first test checks.
com::Variant item(const com::Variant& collection, int i)
{
    return get(collection, u"Item", {com::Variant(int32_t(i))});
}
// Returns the HRESULT of a ComError thrown by body, or S_OK when it returns normally; any other
// exception passes through to the test.
com::HRESULT errorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const com::ComError& e) {
        return e.Error();
    }
    return com::S_OK;
}

// A shape: name, position in EMU, text body markup and extra properties.
std::string shape(int id, const std::string& name, const std::string& nvExtra, long x, long y, long cx, long cy,
                  const std::string& body, const std::string& spExtra = "")
{
    // nvExtra lands inside cNvPr, where a shape's click action goes, and spExtra after the
    // transform inside spPr, where geometry and fill go. Offsets and sizes are EMU, 12700 per
    // point, so x 914400 and y 2286000 read back as Left 72 and Top 180.
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) + R"(" name=")" + name + R"(">)" + nvExtra +
           R"(</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=")" + std::to_string(x) + R"(" y=")" +
           std::to_string(y) + R"("/><a:ext cx=")" + std::to_string(cx) + R"(" cy=")" + std::to_string(cy) +
           R"("/></a:xfrm>)" + spExtra + "</p:spPr>" + body + "</p:sp>";
}

// The group root of the shape tree takes id 1, so the callers' shape ids start at 2.
std::string tree(const std::string& shapes)
{
    return R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" +
           shapes + "</p:spTree></p:cSld>";
}

// A title placeholder with a fixed frame and 44 pt text; being a placeholder, it reports
// msoPlaceholder as its type rather than an autoshape.
std::string titled(int id, const std::string& title)
{
    return R"(<p:sp><p:nvSpPr><p:cNvPr id=")" + std::to_string(id) +
           R"(" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="457200" y="274638"/><a:ext cx="8229600" cy="1143000"/></a:xfrm></p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="4400"/><a:t>)" +
           title + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

// Slide 1 has a title, a box of three runs (a slide jump, an external hyperlink, plain text), a
// forward action button, and footer and slide-number placeholders, five shapes; slide 2 links back
// to slide 1 and carries the only comment; slide 3 has a title and the same button. Each call
// builds a fresh package, so no test sees another's changes.
testing::PackageBuilder fixture()
{
    const std::string links =
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="2400"><a:hlinkClick r:id="rId2" action="ppaction://hlinksldjump"/></a:rPr><a:t>Go to</a:t></a:r>)"
        R"(<a:r><a:rPr sz="2400"><a:hlinkClick r:id="rId3"/></a:rPr><a:t> details</a:t></a:r><a:r><a:rPr sz="2400"/><a:t> now</a:t></a:r></a:p></p:txBody>)";
    // A show jump to the next slide needs no target part, so its relationship id is empty and no
    // relationship is added for it.
    const std::string next = R"(<a:hlinkClick r:id="" action="ppaction://hlinkshowjump?jump=nextslide"/>)";
    const std::string button = R"(<a:prstGeom prst="actionButtonForwardNext"/><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill>)";
    const std::string footer =
        R"(<p:sp><p:nvSpPr><p:cNvPr id="8" name="Footer"/><p:cNvSpPr/><p:nvPr><p:ph type="ftr" sz="quarter" idx="11"/></p:nvPr></p:nvSpPr>)"
        R"(<p:spPr><a:xfrm><a:off x="3124200" y="6356350"/><a:ext cx="2895600" cy="365125"/></a:xfrm></p:spPr>)"
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="1200"/><a:t>Confidential</a:t></a:r></a:p></p:txBody></p:sp>)"
        R"(<p:sp><p:nvSpPr><p:cNvPr id="9" name="Number"/><p:cNvSpPr/><p:nvPr><p:ph type="sldNum" sz="quarter" idx="12"/></p:nvPr></p:nvSpPr>)"
        R"(<p:spPr><a:xfrm><a:off x="6553200" y="6356350"/><a:ext cx="2133600" cy="365125"/></a:xfrm></p:spPr>)"
        R"(<p:txBody><a:bodyPr/><a:p><a:pPr algn="r"/><a:fld id="{1}" type="slidenum"><a:rPr sz="1200"/><a:t>1</a:t></a:fld></a:p></p:txBody></p:sp>)";
    const std::string slide1 = tree(titled(2, "Quarterly review") +
                                    shape(3, "Links", "", 914400, 2286000, 5486400, 1371600, links) +
                                    shape(4, "Forward", next, 7315200, 5029200, 914400, 609600, "", button) + footer);
    const std::string slide2 = tree(titled(2, "Details") +
                                    shape(3, "Back", "", 914400, 2286000, 5486400, 914400,
                                          R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="2000"><a:hlinkClick r:id="rId2" action="ppaction://hlinksldjump"/></a:rPr><a:t>Back to start</a:t></a:r></a:p></p:txBody>)"));
    const std::string slide3 = tree(titled(2, "Last") + shape(4, "Forward", next, 7315200, 5029200, 914400, 609600, "", button));
    testing::PackageBuilder b = testing::PackageBuilder::presentation({slide1, slide2, slide3});
    // The runs' r:id values resolve through these slide relationships: rId2 to the other slide,
    // rId3 to the web address that the second run reports.
    b.addRelationship("/ppt/slides/slide1.xml", "rId2", "slide", "slide2.xml");
    b.addRelationship("/ppt/slides/slide1.xml", "rId3", "hyperlink", "https://example.com/", true);
    b.addRelationship("/ppt/slides/slide2.xml", "rId2", "slide", "slide1.xml");
    // The comment names its author through authorId 0; its position 800,400 reads back as Left 100
    // and Top 50.
    b.addPart("/ppt/commentAuthors.xml", "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
              std::string("<p:cmAuthorLst ") + testing::kSlideNamespaces +
                  R"(><p:cmAuthor id="0" name="Ann Lee" initials="AL" lastIdx="1" clrIdx="0"/></p:cmAuthorLst>)");
    b.addRelationship("/ppt/presentation.xml", "rId20", "commentAuthors", "commentAuthors.xml");
    b.addPart("/ppt/comments/comment1.xml", "application/vnd.openxmlformats-officedocument.presentationml.comments+xml",
              std::string("<p:cmLst ") + testing::kSlideNamespaces +
                  R"(><p:cm authorId="0" dt="2024-02-03T04:05:06.000" idx="1"><p:pos x="800" y="400"/><p:text>Check numbers</p:text></p:cm></p:cmLst>)");
    // Only slide 2 gets a comments relationship, so slide 1 reports a Comments count of 0.
    b.addRelationship("/ppt/slides/slide2.xml", "rId9", "comments", "../comments/comment1.xml");
    // Supplies the Title built-in document property that the first test reads back.
    b.setCoreProperties("<dc:title>Deck</dc:title>");
    return b;
}

// Members are built in declaration order, so the host application exists before SetUp writes and
// opens the deck, and each test starts with one open presentation.
struct PowerPointTest : ::testing::Test {
    testing::TestPrinter printer;
    corvane::test::TempDir dir;
    com::Variant app{createPowerPointApplication()};
    com::Variant deck;

    void SetUp() override
    {
        fixture().save(dir / "deck.ppt"); // the content decides, not the name
        deck = open(dir / "deck.ppt");
    }
    com::Variant open(const std::filesystem::path& file)
    {
        // Opens without a window and read-only, the options passed as named arguments after an
        // empty positional list.
        return com::CallMethod(get(app, u"Presentations").dispatch(), u"Open", {},
                               {{u"FileName", com::Variant(file.u16string())},
                                {u"WithWindow", com::Variant(int32_t(0))},
                                {u"ReadOnly", com::Variant(int32_t(1))}});
    }
    com::Variant slide(int i) { return item(get(deck, u"Slides"), i); }
    // Points the deck at the test printer before each PrintOut, then returns the newest job's
    // pages, one per printed slide.
    std::vector<PrintedPage> print()
    {
        put(get(deck, u"PrintOptions"), u"ActivePrinter", com::Variant(printer.name()));
        call(deck, u"PrintOut");
        return printer.jobs().back();
    }
};

TEST_F(PowerPointTest, ApplicationPresentationAndSlides)
{
    EXPECT_EQ(get(app, u"Name").bstr(), u"Microsoft PowerPoint");
    EXPECT_EQ(get(get(app, u"Presentations"), u"Count").ToI4(), 1);
    EXPECT_EQ(get(get(app, u"ActivePresentation"), u"Name").bstr(), u"deck.ppt");
    EXPECT_EQ(get(deck, u"Path").bstr(), dir.path().u16string());
    // Saved is a COM boolean, -1 for true; the freshly opened deck has no changes.
    EXPECT_EQ(get(deck, u"Saved").ToI4(), -1);
    const com::Variant setup = get(deck, u"PageSetup");
    // 720 by 540 points is 9144000 by 6858000 EMU at 12700 EMU per point.
    EXPECT_DOUBLE_EQ(get(setup, u"SlideWidth").ToR8(), 720);
    EXPECT_DOUBLE_EQ(get(setup, u"SlideHeight").ToR8(), 540);
    EXPECT_EQ(get(setup, u"FirstSlideNumber").ToI4(), 1);
    EXPECT_EQ(get(get(deck, u"Slides"), u"Count").ToI4(), 3);
    EXPECT_EQ(get(slide(2), u"SlideIndex").ToI4(), 2);
    EXPECT_EQ(errorOf([&] { slide(4); }), com::E_INVALIDARG);
    // An unknown member name gives the dispatch error, not a host failure.
    EXPECT_EQ(errorOf([&] { get(deck, u"NoSuchMember"); }), com::DISP_E_UNKNOWNNAME);
    const com::Variant props = get(deck, u"BuiltInDocumentProperties");
    EXPECT_EQ(get(get(props, u"Item", {com::Variant(u"Title")}), u"Value").bstr(), u"Deck");
    EXPECT_EQ(get(get(props, u"Item", {com::Variant(u"Number of Slides")}), u"Value").ToI4(), 3);
    // After Close no presentation is open, so asking for the active one fails with E_FAIL.
    call(deck, u"Close");
    EXPECT_EQ(get(get(app, u"Presentations"), u"Count").ToI4(), 0);
    EXPECT_EQ(errorOf([&] { get(app, u"ActivePresentation"); }), com::E_FAIL);
}

// The importer's walk over a text frame: runs of characters with the same link key.
struct LinkRun {
    // address and subAddress together are the run's link key; the four bounds are in points as the
    // host reports them.
    std::u16string text, address, subAddress;
    double left, top, width, height;
};

// Finds maximal runs of consecutive characters whose click action has the same address and
// sub-address, skipping characters with neither. On slide 1's box of 17 characters this yields
// characters 1 to 5 ("Go to"), 6 to 13 (" details") and skips 14 to 17 (" now"). The character
// after a run is read once to end it and again as the next start.
std::vector<LinkRun> linkRuns(const com::Variant& shape)
{
    std::vector<LinkRun> out;
    const com::Variant range = get(get(shape, u"TextFrame"), u"TextRange");
    const int n = get(call(range, u"Characters"), u"Count").ToI4();
    for (int l = 1; l <= n;) {
        auto key = [&](int at) {
            // A key comes from one character's ActionSettings item 1, the click action, and its
            // Hyperlink.
            const com::Variant link = get(item(get(call(range, u"Characters", {com::Variant(int32_t(at)), com::Variant(int32_t(1))}), u"ActionSettings"), 1), u"Hyperlink");
            return std::make_pair(get(link, u"Address").bstr(), get(link, u"SubAddress").bstr());
        };
        const auto k = key(l);
        if (k.first.empty() && k.second.empty()) {
            ++l;
            continue;
        }
        int end = l;
        while (end + 1 <= n && key(end + 1) == k) ++end;
        // Characters takes a 1-based start and a length, so end - l + 1 covers both ends.
        const com::Variant run = call(range, u"Characters", {com::Variant(int32_t(l)), com::Variant(int32_t(end - l + 1))});
        out.push_back({get(run, u"Text").bstr(), k.first, k.second, get(run, u"BoundLeft").ToR8(), get(run, u"BoundTop").ToR8(),
                       get(run, u"BoundWidth").ToR8(), get(run, u"BoundHeight").ToR8()});
        l = end + 1;
    }
    return out;
}

TEST_F(PowerPointTest, LinksOfRunsAndShapesWithTheirBoundsOnThePrintedSlide)
{
    const com::Variant shapes = get(slide(1), u"Shapes");
    // Shapes come in tree order: title, Links, Forward, Footer and Number, so the text box is item
    // 2 and the button item 3.
    EXPECT_EQ(get(shapes, u"Count").ToI4(), 5);
    const com::Variant links = item(shapes, 2);
    EXPECT_EQ(get(links, u"HasTextFrame").ToI4(), -1);
    EXPECT_EQ(get(links, u"Type").ToI4(), msoAutoShape);
    EXPECT_EQ(get(item(shapes, 1), u"Type").ToI4(), msoPlaceholder);
    EXPECT_DOUBLE_EQ(get(links, u"Left").ToR8(), 72);
    EXPECT_DOUBLE_EQ(get(links, u"Top").ToR8(), 180);

    const auto runs = linkRuns(links);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, u"Go to");
    EXPECT_EQ(runs[0].address, u"");
    EXPECT_EQ(runs[0].subAddress, u"257,2,Details");
    EXPECT_EQ(runs[1].text, u" details");
    EXPECT_EQ(runs[1].address, u"https://example.com/");
    // The second run starts no earlier than where the first ends, within 0.01 point.
    EXPECT_GT(runs[1].left, runs[0].left + runs[0].width - 0.01);

    // The action button has no text: its own click action, a jump to the next slide.
    const com::Variant button = item(shapes, 3);
    EXPECT_EQ(get(button, u"HasTextFrame").ToI4(), 0);
    const com::Variant action = item(get(button, u"ActionSettings"), 1);
    EXPECT_EQ(get(get(action, u"Hyperlink"), u"SubAddress").bstr(), u"-1,-1,NEXT");
    EXPECT_EQ(get(action, u"Action").ToI4(), 1); // ppActionNextSlide

    const auto pages = print();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_DOUBLE_EQ(pages[0].width, 720);
    // Each run's printed text must fall inside the bounds the object model gave it: horizontally
    // within half a point, with its baseline between the run's top and bottom.
    for (const LinkRun& r : runs) {
        const testing::PrintedRun* printed = pages[0].find(r.text);
        ASSERT_NE(printed, nullptr);
        EXPECT_GE(printed->x, r.left - 0.5);
        EXPECT_LE(printed->x + printed->width, r.left + r.width + 0.5);
        EXPECT_GE(printed->baseline, r.top);
        EXPECT_LE(printed->baseline, r.top + r.height);
    }
    // The footer placeholder prints on slide 1, and slide 3's title on the last page.
    EXPECT_NE(pages[0].find(u"Confidential"), nullptr);
    EXPECT_NE(pages[2].find(u"Last"), nullptr);
}

TEST_F(PowerPointTest, CommentsAndTheirPrinting)
{
    const com::Variant comments = get(slide(2), u"Comments");
    ASSERT_EQ(get(comments, u"Count").ToI4(), 1);
    const com::Variant c = item(comments, 1);
    EXPECT_EQ(get(c, u"Author").bstr(), u"Ann Lee");
    EXPECT_EQ(get(c, u"AuthorInitials").bstr(), u"AL");
    EXPECT_EQ(get(c, u"Text").bstr(), u"Check numbers");
    EXPECT_DOUBLE_EQ(get(c, u"Left").ToR8(), 100);
    EXPECT_DOUBLE_EQ(get(c, u"Top").ToR8(), 50);
    platform::CalendarTime when;
    // DateTime is an OLE automation date, a double, turned here into calendar fields.
    ASSERT_TRUE(platform::oleDateToCalendar(get(c, u"DateTime").real(), when));
    EXPECT_EQ(when.year, 2024);
    EXPECT_EQ(get(get(slide(1), u"Comments"), u"Count").ToI4(), 0);

    const com::Variant options = get(deck, u"PrintOptions");
    // Comments are off by default, so the marker of the initials and 1 is missing from slide 2's
    // page until PrintComments is -1; then it prints within 3 points of the comment's Left of 100.
    EXPECT_EQ(get(options, u"PrintComments").ToI4(), 0);
    EXPECT_EQ(print()[1].find(u"AL1"), nullptr);
    put(options, u"PrintComments", com::Variant(int32_t(-1)));
    const auto pages = print();
    const testing::PrintedRun* marker = pages[1].find(u"AL1");
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->x, 100, 3);
}

TEST_F(PowerPointTest, RangesMarkerAndHeaderFooterFlags)
{
    // The footer hidden, slides 3 and 2 in that order, the marker on slide 3.
    const com::Variant flags = get(slide(1), u"HeadersFooters");
    // The footer and slide-number placeholders on slide 1 make those flags true; there is no date
    // placeholder, so the date flag is false.
    EXPECT_EQ(get(get(flags, u"Footer"), u"Visible").ToI4(), -1);
    EXPECT_EQ(get(get(flags, u"SlideNumber"), u"Visible").ToI4(), -1);
    EXPECT_EQ(get(get(flags, u"DateAndTime"), u"Visible").ToI4(), 0);
    EXPECT_EQ(get(get(flags, u"Footer"), u"Text").bstr(), u"Confidential");
    // Hiding the footer here is what keeps its text off the full print at the end, while the slide
    // number still prints.
    put(get(flags, u"Footer"), u"Visible", com::Variant(int32_t(0)));

    // Text found only in the marker box, so finding it in a page's metafile shows that page is
    // slide 3.
    const std::u16string marker = u"$#{0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0}#$";
    // The box sits at Left -40, off the slide, and is 1 point square; with AutoSize off it keeps
    // that size, and with fill and line hidden only its text reaches the page.
    const com::Variant box = call(get(slide(3), u"Shapes"), u"AddTextbox",
                                  {com::Variant(int32_t(1)), com::Variant(-40.0), com::Variant(0.0), com::Variant(1.0), com::Variant(1.0)});
    put(get(box, u"TextFrame"), u"AutoSize", com::Variant(int32_t(0)));
    put(get(get(box, u"TextFrame"), u"TextRange"), u"Text", com::Variant(marker));
    put(get(box, u"Fill"), u"Visible", com::Variant(int32_t(0)));
    put(get(box, u"Line"), u"Visible", com::Variant(int32_t(0)));

    const com::Variant options = get(deck, u"PrintOptions");
    put(options, u"ActivePrinter", com::Variant(printer.name()));
    put(options, u"PrintInBackground", com::Variant(int32_t(0)));
    // With a slide range the ranges list decides what prints and in what order: clearing it, then
    // adding 3 to 3 and 2 to 2, yields two pages, slide 3 first.
    put(options, u"RangeType", com::Variant(int32_t(ppPrintSlideRange)));
    const com::Variant ranges = get(options, u"Ranges");
    call(ranges, u"ClearAll");
    call(ranges, u"Add", {com::Variant(int32_t(3)), com::Variant(int32_t(3))});
    call(ranges, u"Add", {com::Variant(int32_t(2)), com::Variant(int32_t(2))});
    put(options, u"OutputType", com::Variant(int32_t(1)));
    call(deck, u"PrintOut");
    const auto files = printer.jobFiles();
    ASSERT_EQ(files.back().size(), 2u);
    // The first file's text holds the marker, so slide 3 printed first; the titles on the two
    // pages confirm the order.
    EXPECT_NE(emf::pageText(emf::Metafile::fromBuffer(files.back()[0])).find(marker), std::u16string::npos);
    const auto pages = printer.jobs().back();
    EXPECT_NE(pages[0].find(u"Last"), nullptr);
    EXPECT_NE(pages[1].find(u"Details"), nullptr);
    // Deleting the marker box leaves slide 3 with its title and button, two shapes.
    call(box, u"Delete");
    EXPECT_EQ(get(get(slide(3), u"Shapes"), u"Count").ToI4(), 2);

    put(options, u"RangeType", com::Variant(int32_t(ppPrintAll)));
    const auto all = print();
    EXPECT_EQ(all[0].find(u"Confidential"), nullptr);
    EXPECT_NE(all[0].find(u"1"), nullptr); // the slide number still shows
    // A printer name the system does not know is refused with E_FAIL.
    EXPECT_EQ(errorOf([&] { put(options, u"ActivePrinter", com::Variant(u"Nobody's Printer")); }), com::E_FAIL);
}

TEST_F(PowerPointTest, OpenFailuresAsTheImporterExpects)
{
    // An encrypted package and a truncated one must fail differently: the locked one with E_FAIL
    // and a description, the damaged one with another failing HRESULT, so the caller can tell them
    // apart.
    const auto locked = dir / "locked.pptx";
    testing::writeFile(locked, testing::encryptAgile(fixture().bytes(), u"pw", 50));
    try {
        open(locked);
        FAIL();
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Error(), com::E_FAIL);
        EXPECT_FALSE(e.Description().empty());
    }
    std::vector<uint8_t> cut = fixture().bytes();
    // Keeping the first half of the bytes cuts the zip package off before its end.
    cut.resize(cut.size() / 2);
    testing::writeFile(dir / "cut.pptx", cut);
    const com::HRESULT damaged = errorOf([&] { open(dir / "cut.pptx"); });
    EXPECT_TRUE(com::Failed(damaged));
    EXPECT_NE(damaged, com::E_FAIL);
}

// A bullet takes the colour and the size share that the inherited text styles give it, and the
// text's colour when none gives one.
TEST(PowerPointBulletTest, BulletsKeepTheirInheritedColourAndSize)
{
    const std::string paragraphs =
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="2000"/><a:t>Inherited</a:t></a:r></a:p>)"
        R"(<a:p><a:pPr><a:buClrTx/><a:buSzTx/></a:pPr><a:r><a:rPr sz="2000"><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:rPr><a:t>Own</a:t></a:r></a:p></p:txBody>)";
    // The shape is 5486400 by 2743200 EMU, 432 by 216 points, the box given to the layout below.
    testing::PackageBuilder b = testing::PackageBuilder::presentation({tree(shape(2, "Body", "", 0, 0, 5486400, 2743200, paragraphs))});
    // The presentation's default text style gives level 1 a red bullet at half the text's size.
    b.addPart("/ppt/presentation.xml", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
              std::string("<p:presentation ") + testing::kSlideNamespaces +
                  R"(><p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/>)"
                  R"(<p:notesSz cx="6858000" cy="9144000"/><p:defaultTextStyle><a:lvl1pPr marL="342900" indent="-342900">)"
                  R"(<a:buClr><a:srgbClr val="FF0000"/></a:buClr><a:buSzPct val="50000"/><a:buChar char="&#8226;"/>)"
                  R"(<a:defRPr sz="1800"/></a:lvl1pPr></p:defaultTextStyle></p:presentation>)");
    const Presentation deck = readPresentation(Package::fromBytes(b.bytes()));
    ASSERT_EQ(deck.slides.size(), 1u);
    ASSERT_EQ(deck.slides[0].shapes.size(), 1u);
    ASSERT_TRUE(deck.slides[0].shapes[0].text);
    const TextLayout layout = layoutText(*deck.slides[0].shapes[0].text, {0, 0, 432, 216}, 1);
    // Paragraph 1 takes the style's red at 50000, half of its 20 point text, so 10 points and
    // 0x0000FF; paragraph 2 follows its text, green at the full 20 points.
    ASSERT_EQ(layout.bullets.size(), 2u);
    EXPECT_EQ(layout.bullets[0].style.color, 0x0000FFu); // colours are 0x00BBGGRR
    EXPECT_DOUBLE_EQ(layout.bullets[0].style.size, 10);
    EXPECT_EQ(layout.bullets[1].style.color, 0x00FF00u);
    EXPECT_DOUBLE_EQ(layout.bullets[1].style.size, 20);
}

TEST(PowerPointCorpusTest, RealPresentationsOpenAndPrint)
{
    const auto corpus = corvane::test::corpusDir();
    // The test skips rather than fails when the corpus or its PowerPoint folder is missing.
    if (corpus.empty() || !std::filesystem::exists(corpus / "office/powerpoint"))
        GTEST_SKIP() << "the Office corpus (../shared/corpus/office) is not present";
    testing::TestPrinter printer;
    const com::Variant app(createPowerPointApplication());
    int printed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "office/powerpoint")) {
        const std::string name = entry.path().filename().string();
        // Files whose names contain mimetype_ are passed over; every other entry is opened with
        // default options and printed.
        if (name.find("mimetype_") != std::string::npos) continue;
        SCOPED_TRACE(name);
        const com::Variant deck = com::CallMethod(get(app, u"Presentations").dispatch(), u"Open", {},
                                                  {{u"FileName", com::Variant(entry.path().u16string())}});
        put(get(deck, u"PrintOptions"), u"ActivePrinter", com::Variant(printer.name()));
        call(deck, u"PrintOut");
        // Each deck's newest print job must have exactly one page per slide the deck reports.
        EXPECT_EQ(printer.jobs().back().size(), size_t(get(get(deck, u"Slides"), u"Count").ToI4()));
        call(deck, u"Close");
        ++printed;
    }
    // Fewer than 12 printed decks fails the test, so a nearly empty corpus folder does not pass
    // silently.
    EXPECT_GE(printed, 12);
}

} // namespace
} // namespace corvane::office::powerpoint
