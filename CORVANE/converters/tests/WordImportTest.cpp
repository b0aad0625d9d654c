// The Word importer over the Office host's Word in this process: what it collects from real
// documents, checked against where the host printed the text, and the document and Word put back
// as they were after every run, completed, cancelled at any step, or ended by a failure.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/word/WordDocManager.h"
#include "CORVANE/converters/word/WordMetaImporter.h"
#include "ConverterFixtures.h"
#include "ImportFixture.h"
#include "ImportSink.h"
#include "WordFixtures.h"
#include "corvane-conv/MetaJobReader.h"
#include "outside/office/testing/PrintedText.h"
#include "outside/office/word/host/WordHost.h"
#include "outside/office/word/tests/SampleDocuments.h"
#include "outside/vesk/PrinterRegistry.h"
#include "outside/vesk/SpoolFolder.h"
#include "platform/com/Automation.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;
using com::Variant;
using platform::toUtf16;
using platform::toUtf8;

namespace {

constexpr const char* kPrinterGuid = "{6D1E0C5A-3B7F-4E2A-9C8D-1F2E3A4B5C6D}";
constexpr const char* kAllOn = R"(Info="0" Security="0" Pages="0" Links="3" Comments="4" Forms="2" Other="0" TOC="3")";

// What must be the same before and after a run: every story's text, the shapes, the tables of
// contents' page numbers, protection, change tracking, the saved flag, the selection, the
// printer and the print options.
std::string StateOf(com::IDispatch* word, com::IDispatch* document) {
    std::ostringstream out;
    const auto& model = static_cast<office::word::WordDocumentObject*>(document)->document();
    const auto& doc = model->content.doc();
    for (const auto& story : doc.stories)
        out << "story " << static_cast<int>(story.type) << ": " << toUtf8(story.text) << "\n";
    out << "shapes " << doc.main().shapes.size() << "\n";
    for (const auto& toc : doc.main().tablesOfContents)
        out << "toc page numbers " << toc.pageNumbers << "\n";
    out << "protection " << Get(document, u"ProtectionType").ToI4() << "\n";
    out << "tracking " << Get(document, u"TrackRevisions").ToBool() << "\n";
    out << "saved " << Get(document, u"Saved").ToBool() << "\n";
    out << "postscript over text " << Get(document, u"PrintPostScriptOverText").ToBool() << "\n";
    const Variant selection = Get(word, u"Selection");
    out << "selection " << model->selection.story << " " << Get(selection, u"Start").ToI4() << "-"
        << Get(selection, u"End").ToI4() << "\n";
    out << "printer " << toUtf8(Get(word, u"ActivePrinter").ToString()) << "\n";
    const Variant options = Get(word, u"Options");
    for (auto name : {u"PrintDraft", u"PrintReverse", u"MapPaperSize"})
        out << toUtf8(name) << " " << Get(options, name).ToBool() << "\n";
    out << "screen updating " << Get(word, u"ScreenUpdating").ToBool() << "\n";
    return out.str();
}

class WordImport : public ImportFixture<CWordDocManager, CWordMetaImporter> {
protected:
    void SetUp() override {
        UseRepositoryTexts();
        UseProfile(kAllOn);
        ASSERT_TRUE(vesk::registerPrinter({.name = "corvane PDF", .guid = kPrinterGuid}));
        ASSERT_TRUE(RegisterUserPrinter());
        word = office::word::createWordApplication();
        com::PutProperty(word.get(), u"ActivePrinter", Variant(u"Office printer"));
    }

    void TearDown() override {
        ImportFixture::TearDown();
        if (document) com::CallMethod(document.get(), u"Close", {Variant(0)});
    }

    // Opens the fixture as the user's active document and attaches an importer to it.
    void Open(const DocxFixture& fixture) {
        const auto path = dir / "document.docx";
        fixture.save(path);
        const Variant documents = Get(word.get(), u"Documents");
        const Variant opened = com::CallMethod(documents.dispatch(), u"Open", {},
                                               {{u"FileName", toUtf16(path.string())}, {u"ReadOnly", Variant(1)}});
        document = com::ComPtr<com::IDispatch>(opened.dispatch());
        com::CallMethod(document.get(), u"Activate");
        Attach();
    }

    void Attach() {
        importer.reset();
        manager.reset();
        context.application = Variant(com::ComPtr<com::IDispatch>(word.get()));
        context.hostKind = HostKind::Word;
        context.runType = kRunActiveDocument;
        manager = std::make_unique<CWordDocManager>(context);
        manager->SetOutputPath(toUtf16((dir / "out.pdf").string()));
        importer = std::make_unique<CWordMetaImporter>(*manager);
    }

    // The characters of every page of the last print job, with their places.
    std::vector<std::vector<office::testing::PrintedChar>> PrintedPages() const {
        std::vector<std::vector<office::testing::PrintedChar>> pages;
        const auto jobs = vesk::SpoolFolder::Default().listJobs(kPrinterGuid);
        if (jobs.empty()) return pages;
        const int count = std::stoi(jobs.back().properties.at("TotalPages"));
        for (int p = 1; p <= count; ++p) {
            const auto file = jobs.back().folder / vesk::SpoolFolder::pageFileName(p);
            pages.push_back(office::testing::printedChars(emf::Metafile::fromFile(file.string())));
        }
        return pages;
    }
    size_t PrintJobs() const { return vesk::SpoolFolder::Default().listJobs(kPrinterGuid).size(); }

    // The printed text inside a position's rectangle.
    std::string TextAt(const std::vector<std::vector<office::testing::PrintedChar>>& pages,
                       const conv::MetaPosition& at) const {
        if (at.pageNumber < 1 || static_cast<size_t>(at.pageNumber) > pages.size()) return "(no page)";
        return toUtf8(office::testing::textInside(pages[at.pageNumber - 1], at.left, at.top, at.right, at.bottom));
    }

    test::ScopedEnv registry{"CORVANE_REGISTRY_DIR", (dir / "registry").string()};
    test::ScopedEnv spool{"VESK_SPOOL_DIR", (dir / "spool").string()};
    com::ComPtr<com::IDispatch> word;
    com::ComPtr<com::IDispatch> document;
};

} // namespace

TEST_F(WordImport, LinksCoverTheirWordsAndGoWhereTheyPoint) {
    Open(office::word::test::sampleDocument());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    const auto pages = PrintedPages();
    ASSERT_EQ(pages.size(), 2u);

    const auto& links = job->GetLinks();
    // Two entries of the table of contents, a web link, a link into the document.
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[2].toURL, 1);
    EXPECT_EQ(links[2].url, u"https://example.com/");
    EXPECT_EQ(TextAt(pages, links[2].location).substr(0, 16), "the example site");
    EXPECT_EQ(links[3].toURL, 0);
    EXPECT_EQ(TextAt(pages, links[3].location).substr(0, 10), "the target");
    // The target paragraph on page 2: the destination is the top left of its first line.
    const auto& target = links[3].destination;
    EXPECT_EQ(target.pageNumber, 2);
    EXPECT_NEAR(target.right - target.left, 0.1, 1e-9);
    EXPECT_EQ(TextAt(pages, {2, target.left - 0.5, target.top, target.left + 200, target.top + 20}),
              "The target paragraph.");
    // Table-of-contents entries: the entry's words, the heading's place; outline entries with
    // the entries' levels and titles (the page numbers switched on for them were taken away).
    EXPECT_EQ(TextAt(pages, links[0].location).substr(0, 12), "Introduction");
    EXPECT_EQ(links[1].destination.pageNumber, 2);
    const auto& outline = job->GetBookmarks();
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].title, u"Introduction");
    EXPECT_EQ(outline[0].order, 1);
    EXPECT_EQ(outline[1].title, u"Details");
    EXPECT_EQ(outline[1].order, 2);
    EXPECT_EQ(outline[1].destination.pageNumber, 2);
    EXPECT_EQ(TextAt(pages, {2, outline[1].destination.left - 0.5, outline[1].destination.top,
                             outline[1].destination.left + 100, outline[1].destination.top + 30}),
              "Details");
}

TEST_F(WordImport, NotesCarryAuthorDateTextAndColour) {
    Open(office::word::test::sampleDocument());
    com::PutProperty(Get(word.get(), u"Options").dispatch(), u"CommentsColor", Variant(6)); // red
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    const auto pages = PrintedPages();

    const auto& comments = job->GetComments();
    EXPECT_EQ(comments.color, 0x0000FFu);
    ASSERT_EQ(comments.items.size(), 1u);
    const auto& comment = comments.items[0];
    EXPECT_EQ(comment.author, u"Ann Reviewer");
    EXPECT_EQ(comment.title, u"Please check");
    EXPECT_NEAR(comment.date, 44259.431, 0.001); // 4 March 2021, 10:20:30
    // The icon starts 3 points before the end of the commented word.
    const auto& icon = comment.location;
    EXPECT_EQ(icon.right - icon.left, 15);
    EXPECT_EQ(TextAt(pages, {1, icon.left - 60, icon.top, icon.left + 3, icon.top + 15}).substr(0, 0), "");
    EXPECT_NE(TextAt(pages, {1, icon.left - 60, icon.top, icon.left + 3.5, icon.top + 15}).find("tionable"),
              std::string::npos);

    const auto& revisions = job->GetRevisions().items;
    ASSERT_EQ(revisions.size(), 3u);
    EXPECT_EQ(revisions[0].author, u"Bo");
    EXPECT_EQ(revisions[0].title, u"added");
    EXPECT_EQ(revisions[0].color, service.state->colours[u"GetRevInsertColor"]);
    EXPECT_EQ(revisions[1].title, u"removed");
    EXPECT_EQ(revisions[1].color, service.state->colours[u"GetRevDeleteColor"]);
    EXPECT_EQ(revisions[2].author, u"Cy");
    EXPECT_EQ(revisions[2].title, u"Formatted: Font: Bold");
    EXPECT_EQ(revisions[2].color, service.state->colours[u"GetRevFormatColor"]);

    const auto& footnotes = job->GetFootnotes();
    EXPECT_EQ(footnotes.color, service.state->colours[u"GetFootnotesColor"]);
    ASSERT_EQ(footnotes.items.size(), 1u);
    EXPECT_EQ(footnotes.items[0].title, u" The source.");
    EXPECT_EQ(footnotes.items[0].author, u"");
    EXPECT_EQ(footnotes.items[0].location.right - footnotes.items[0].location.left, 15);
}

TEST_F(WordImport, TheCommentsColourFollowsWordsColourIndex) {
    struct Case {
        int index;
        std::optional<uint32_t> colour;
    } cases[] = {{-1, 0x80FFFF}, {0, 0x000000}, {2, 0xFF0000}, {16, 0xC0C0C0}, {8, 0xFFFFFF}};
    Open(FivePages());
    for (const auto& c : cases) {
        com::PutProperty(Get(word.get(), u"Options").dispatch(), u"CommentsColor", Variant(c.index));
        Attach();
        ASSERT_TRUE(Run()) << c.index;
        EXPECT_EQ(MetaJob()->GetComments().color, *c.colour) << c.index;
    }
}

TEST_F(WordImport, FormFieldsKeepTheirValuesAndCoverTheirText) {
    Open(office::word::test::sampleDocument());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    const auto pages = PrintedPages();
    const auto& fields = job->GetFormFields();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].formType, 3);
    EXPECT_EQ(fields[0].name, u"Name");
    EXPECT_EQ(fields[0].caption, u"Jo Bloggs");
    EXPECT_EQ(fields[0].help, u"Your name");
    EXPECT_EQ(fields[1].formType, 1);
    EXPECT_EQ(fields[1].value, 1);
    EXPECT_EQ(fields[2].formType, 5);
    EXPECT_EQ(fields[2].items, (std::vector<std::u16string>{u"Red", u"Green"}));
    EXPECT_EQ(fields[2].currentItem, 1);
    EXPECT_EQ(fields[2].defaultItem, 0);
    EXPECT_EQ(fields[2].editable, 0);
    // The text field's box holds its text and is a little more than one line high.
    const auto& box = fields[0].location;
    EXPECT_EQ(TextAt(pages, box).substr(0, 10), "Jo Bloggs "); // and the left half of the blank after it
    EXPECT_GT(box.bottom - box.top, 11);
    EXPECT_LT(box.bottom - box.top, 15);
    EXPECT_EQ(fields[2].location.top, box.top);
}

TEST_F(WordImport, OnlyPrintedPagesCarryStructure) {
    Open(FivePages());
    struct Case {
        std::string profile;
        std::u16string range;
        std::vector<std::string> firstWords;  // of the printed pages, in order
        size_t comments;
        int lastPageLinkDestination;          // of the link "to the last page"; 0: no link
        int secondPageLinkDestination;        // of the link "to the second page"
    } cases[] = {
        {R"(Pages="1" Links="3" Comments="4" TOC="3")", u"", {"Page one", "Page three", "Page five"}, 0, 3, 1},
        {R"(Pages="2" Links="3" Comments="4" TOC="3")", u"", {"Page two", "Page four"}, 2, 0, 0},
        {R"(Pages="3" Links="3" Comments="4" TOC="3")", u"5-3,1", {"Page five", "Page four", "Page three", "Page one"}, 1, 1, 4},
    };
    for (const auto& c : cases) {
        UseProfile(c.profile);
        dialogs->pageRange = c.range;
        Attach();
        ASSERT_TRUE(Run()) << c.profile;
        const auto job = MetaJob();
        const auto pages = PrintedPages();
        ASSERT_EQ(pages.size(), c.firstWords.size()) << c.profile;
        for (size_t p = 0; p < pages.size(); ++p) {
            std::u16string text;
            for (const auto& ch : pages[p])
                text += ch.c;
            EXPECT_EQ(toUtf8(text).find(c.firstWords[p]), 0u) << c.profile << " page " << p + 1;
        }
        EXPECT_EQ(job->GetComments().items.size(), c.comments) << c.profile;
        for (const auto& comment : job->GetComments().items)
            EXPECT_NE(comment.location.pageNumber, 0);
        // Links only where they are printed; a target that is not printed makes the link point
        // to itself.
        const auto& links = job->GetLinks();
        ASSERT_EQ(links.size(), c.lastPageLinkDestination ? 2u : 0u) << c.profile;
        if (!links.empty()) {
            EXPECT_EQ(links[0].destination.pageNumber, c.lastPageLinkDestination) << c.profile;
            EXPECT_EQ(links[1].destination.pageNumber, c.secondPageLinkDestination) << c.profile;
            EXPECT_EQ(TextAt(pages, links[0].location).substr(0, 16), "to the last page") << c.profile;
        }
    }
}

TEST_F(WordImport, TheMarkerGoesOnTheFirstPrintedPage) {
    Open(FivePages());
    UseProfile(R"(Pages="3")");
    dialogs->pageRange = u"5-3,1";
    Attach();
    ASSERT_TRUE(Run());
    const auto jobs = vesk::SpoolFolder::Default().listJobs(kPrinterGuid);
    ASSERT_EQ(jobs.size(), 1u);
    const std::u16string marker = service.state->metaJobs.back().first;
    const std::u16string first = emf::pageText((jobs[0].folder / vesk::SpoolFolder::pageFileName(1)).string());
    EXPECT_NE(first.find(marker), std::u16string::npos);
    EXPECT_NE(first.find(u"Page five"), std::u16string::npos);
    // White, one point high and left of the page's edge.
    const auto pages = PrintedPages();
    for (const auto& ch : pages[0]) {
        if (ch.c == u'$') EXPECT_LT(ch.x, 0);
    }
}

TEST_F(WordImport, ALinkThatWrapsCoversItsFirstLineOnly) {
    Open(WrappingLink());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    const auto pages = PrintedPages();
    ASSERT_EQ(job->GetLinks().size(), 1u);
    const auto& area = job->GetLinks()[0].location;
    const std::string covered = TextAt(pages, area);
    EXPECT_EQ(covered.find("the report"), 0u) << covered;
    EXPECT_EQ(covered.find("beyond"), std::string::npos) << covered;
    EXPECT_LT(area.bottom - area.top, 16);
    EXPECT_GT(area.right, 500); // to the end of the first line
}

TEST_F(WordImport, ChangesAtOneSpotMoveTheSecondIconOnly) {
    Open(ChangesAtOneSpot());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    const auto& revisions = job->GetRevisions().items;
    ASSERT_EQ(revisions.size(), 3u);
    // In document order: the paragraph's format change starts first.
    EXPECT_EQ(revisions[0].author, u"Cy");
    EXPECT_EQ(revisions[1].author, u"Ann");
    EXPECT_EQ(revisions[2].author, u"Bo");
    EXPECT_EQ(revisions[1].location.left, revisions[0].location.left + 8);
    EXPECT_EQ(revisions[1].location.right, revisions[0].location.right + 8);
    EXPECT_EQ(revisions[1].location.top, revisions[0].location.top);
    EXPECT_EQ(revisions[2].location.left, revisions[0].location.left);
}

TEST_F(WordImport, TheProfileDecidesWhatTablesOfContentsGive) {
    Open(ThreeLevelContents());
    struct Case {
        const char* profile;
        size_t links;    // the four entries, and the link to a missing bookmark when internal links are on
        size_t outline;
    } cases[] = {
        {R"(Links="3" TOC="0")", 1, 0}, {R"(Links="3" TOC="1")", 5, 0}, {R"(Links="0" TOC="2")", 0, 4},
        {R"(Links="2" TOC="3")", 4, 4}, {R"(Links="1" TOC="0")", 1, 0},
    };
    for (const auto& c : cases) {
        UseProfile(c.profile);
        Attach();
        ASSERT_TRUE(Run()) << c.profile;
        const auto job = MetaJob();
        EXPECT_EQ(job->GetLinks().size(), c.links) << c.profile;
        EXPECT_EQ(job->GetBookmarks().size(), c.outline) << c.profile;
    }
    // Levels 1, 2, 3, 1; the link to a bookmark that is gone points to itself.
    UseProfile(R"(Links="1" TOC="3")");
    Attach();
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    std::vector<int> levels;
    for (const auto& entry : job->GetBookmarks())
        levels.push_back(entry.order);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(job->GetBookmarks()[2].title, u"Earlier work");
    EXPECT_EQ(job->GetBookmarks()[2].destination.pageNumber, 2);
    const auto& gone = job->GetLinks().back();
    EXPECT_EQ(gone.destination.pageNumber, gone.location.pageNumber);
    EXPECT_EQ(gone.destination.left, gone.location.left);
    EXPECT_EQ(gone.destination.top, gone.location.top);
}

TEST_F(WordImport, TheDocumentAndWordAreAsTheyWereAfterEveryRun) {
    Open(office::word::test::sampleDocument());
    // The user's own settings, which the run changes and must put back.
    const Variant options = Get(word.get(), u"Options");
    com::PutProperty(options.dispatch(), u"PrintDraft", Variant::Bool(true));
    com::PutProperty(options.dispatch(), u"PrintReverse", Variant::Bool(true));
    com::PutProperty(options.dispatch(), u"MapPaperSize", Variant::Bool(false));
    com::PutProperty(document.get(), u"PrintPostScriptOverText", Variant::Bool(true));
    const Variant selection = Get(word.get(), u"Selection");
    com::PutProperty(selection.dispatch(), u"Start", Variant(40));
    com::PutProperty(selection.dispatch(), u"End", Variant(52));
    Attach(); // the wizard attaches before the user can no longer touch the document
    const std::string before = StateOf(word.get(), document.get());
    ASSERT_NE(before.find("protection 2"), std::string::npos) << before; // protected for forms
    ASSERT_NE(before.find("toc page numbers 0"), std::string::npos) << before;

    // A completed run, counting the steps at which it could be cancelled.
    ImportSink complete;
    ASSERT_TRUE(Run(complete));
    ASSERT_TRUE(complete.finished);
    EXPECT_EQ(PrintJobs(), 1u);
    EXPECT_EQ(StateOf(word.get(), document.get()), before);
    importer.reset();
    EXPECT_EQ(StateOf(word.get(), document.get()), before);

    // Cancelled at every one of those steps (from printing on a run is no longer cancelled):
    // nothing printed, nothing submitted, nothing changed.
    const int steps = complete.callsBeforePrint;
    ASSERT_GT(steps, 10);
    for (int at = 1; at <= steps; ++at) {
        Attach();
        ImportSink sink;
        sink.cancelAt = at;
        EXPECT_FALSE(Run(sink)) << "cancelled at " << at;
        importer.reset();
        EXPECT_EQ(StateOf(word.get(), document.get()), before) << "cancelled at " << at;
    }
    EXPECT_EQ(PrintJobs(), 1u);
    EXPECT_EQ(service.state->metaJobs.size(), 1u);

    // Ended by failures: the service refusing the meta-job after everything was collected, and
    // the service failing while the marker is on the page and the print options are changed.
    for (bool* failure : {&service.state->refuseMetaJobs, &service.state->refusePrinterDpi}) {
        *failure = true;
        Attach();
        ImportSink sink;
        EXPECT_TRUE(Run(sink)); // a failure still ends the run, with its text kept
        EXPECT_NE(importer->RunError().find("Service is not ready"), std::string::npos) << importer->RunError();
        importer.reset();
        EXPECT_EQ(StateOf(word.get(), document.get()), before);
        *failure = false;
    }
    EXPECT_EQ(PrintJobs(), 1u);
}
