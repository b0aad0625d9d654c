// The PowerPoint importer over the Office host's PowerPoint in this process: links of text runs
// and of whole shapes on their printed bounds, comments, slide ranges, the opening failures, and
// the presentation put back as it was after every run.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/powerpoint/PPDocManager.h"
#include "CORVANE/converters/powerpoint/PPMetaImporter.h"
#include "ConverterFixtures.h"
#include "ImportFixture.h"
#include "ImportSink.h"
#include "OfficeFixtures.h"
#include "corvane-conv/MetaJobReader.h"
#include "outside/office/powerpoint/PowerPointHost.h"
#include "outside/office/testing/PackageBuilder.h"
#include "outside/office/testing/PrintedPages.h"
#include "outside/vesk/PrinterRegistry.h"
#include "platform/com/Automation.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;
using com::Variant;
using office::testing::PackageBuilder;
using office::testing::PrintedPage;
using platform::toUtf16;
using platform::toUtf8;

namespace {

// Profile for the PowerPoint host with links and comments on and Pages off, so a run prints the
// whole deck (three pages in the first test); tests that need a slide range load their own
// profile.
constexpr const char* kAllOn = R"(Info="0" Security="0" Pages="0" Links="3" Comments="1" Other="0")";

// What must be the same before and after a run. (Saved comes back when the importer goes.)
std::string StateOf(const Variant& powerpoint, const Variant& presentation) {
    // Builds one text from the print options, their ranges, each slide's shape count and footer
    // visibility, and two display switches, so a single string comparison shows any difference as
    // a readable diff.
    std::ostringstream out;
    const Variant options = Get(presentation, u"PrintOptions");
    out << "printer " << toUtf8(Get(options, u"ActivePrinter").ToString());
    for (auto name : {u"PrintComments", u"PrintInBackground", u"RangeType", u"OutputType"})
        out << " " << toUtf8(name) << "=" << Get(options, name).ToI4();
    const Variant ranges = Get(options, u"Ranges");
    out << " ranges";
    // Office collections count from 1, so these loops run from 1 up to and including Count.
    for (int i = 1; i <= Get(ranges, u"Count").ToI4(); ++i)
        out << " " << Get(Item(ranges, i), u"Start").ToI4() << "-" << Get(Item(ranges, i), u"End").ToI4();
    out << "\n";
    const Variant slides = Get(presentation, u"Slides");
    for (int i = 1; i <= Get(slides, u"Count").ToI4(); ++i) {
        const Variant slide = Item(slides, i);
        // The shape count catches anything a run adds to a slide and leaves behind, such as the
        // marker text found on the first printed slide.
        out << "slide " << i << " shapes " << Get(Get(slide, u"Shapes"), u"Count").ToI4() << " footers";
        const Variant footers = Get(slide, u"HeadersFooters");
        // Footer, date and slide-number visibility are recorded because the footer is hidden while
        // printing and has to be shown again afterwards.
        for (auto part : {u"Footer", u"DateAndTime", u"SlideNumber"})
            out << " " << Get(Get(footers, part), u"Visible").ToBool();
        out << "\n";
    }
    out << "display comments " << Get(presentation, u"DisplayComments").ToBool() << "\n";
    out << "screen updating " << Get(powerpoint, u"ScreenUpdating").ToBool() << "\n";
    return out.str();
}

class PowerPointImport : public TestPrinterImportFixture<CPPDocManager, CPPMetaImporter> {
protected:
    // Order matters: the texts and profile are loaded and the user printer is registered before
    // PowerPoint starts, and the context is filled before the document manager is built from it.
    void SetUp() override {
        UseRepositoryTexts();
        UseProfileOf("PowerPoint", kAllOn);
        ASSERT_TRUE(RegisterUserPrinter());
        powerpoint = Variant(office::powerpoint::createPowerPointApplication());
        context.application = powerpoint;
        context.hostKind = HostKind::PowerPoint;
        context.runType = kRunSourceFile;
        manager = std::make_unique<CPPDocManager>(context);
        manager->SetOutputPath(toUtf16((dir / "out.pdf").string()));
    }

    // Opens `package` through the document manager and attaches an importer.
    void Open(const PackageBuilder& package) {
        // The package is written to the same deck.pptx each time and opened from there, as a
        // user's file would be.
        const auto path = dir / "deck.pptx";
        package.save(path);
        ASSERT_TRUE(manager->OpenDocument(toUtf16(path.string())));
        presentation = Variant(manager->GetDocument());
        // Setting the active printer here makes it part of the state StateOf records, so a run
        // that switches printers has to switch back.
        com::PutProperty(Get(presentation, u"PrintOptions").dispatch(), u"ActivePrinter", Variant(u"Office printer"));
        // The importer is attached only once the document is open, because it is built from the
        // manager that holds the document.
        importer = std::make_unique<CPPMetaImporter>(*manager);
    }

    // Automation handles of the PowerPoint application and of the opened presentation, read by
    // StateOf.
    Variant powerpoint;
    Variant presentation;
};

// Whether `run` lies inside `area`.
bool Covers(const conv::MetaPosition& area, const office::testing::PrintedRun& run) {
    // Horizontally there is half a point of slack on each side; vertically the run's baseline must
    // fall below the top and no lower than the bottom. Example: for an area from 100 to 150, a run
    // at x 99.6 with width 50 ends at 149.6, which is within 150.5, so it is covered.
    return run.x >= area.left - 0.5 && run.x + run.width <= area.right + 0.5 && run.baseline > area.top &&
           run.baseline <= area.bottom;
}

} // namespace

TEST_F(PowerPointImport, LinksOfRunsAndShapesCoverTheirOwnBounds) {
    Open(LinkDeck());
    ASSERT_TRUE(Run());
    const auto job = MetaJob();
    ASSERT_TRUE(job);
    EXPECT_DOUBLE_EQ(job->GetPageWidth(), 720);
    EXPECT_DOUBLE_EQ(job->GetPageHeight(), 540);
    const auto pages = PrintedPages();
    ASSERT_EQ(pages.size(), 3u);

    const auto& links = job->GetLinks();
    // The links come in slide order: the two runs on slide 1, the link back on slide 2, then the
    // action button on slide 3.
    ASSERT_EQ(links.size(), 4u);
    // Two runs of one text box, each over its own characters.
    const auto* see = pages[0].find(u"See");
    const auto* results = pages[0].find(u" the results online");
    const auto* today = pages[0].find(u" today");
    ASSERT_TRUE(see && results && today);
    EXPECT_EQ(links[0].location.pageNumber, 1);
    EXPECT_EQ(links[0].toURL, 0);
    EXPECT_EQ(links[0].destination.pageNumber, 2);
    EXPECT_TRUE(Covers(links[0].location, *see));
    // The first link must end before the next run starts, so it covers its own run and not the
    // whole text box.
    EXPECT_LE(links[0].location.right, results->x + 0.5);
    EXPECT_EQ(links[1].toURL, 1);
    EXPECT_EQ(links[1].url, u"https://example.com/results");
    EXPECT_TRUE(Covers(links[1].location, *results));
    EXPECT_LE(links[1].location.right, today->x + 0.5);
    // The previous slide; the next slide of the last one is itself, over the button's frame.
    EXPECT_EQ(links[2].location.pageNumber, 2);
    EXPECT_EQ(links[2].destination.pageNumber, 1);
    EXPECT_EQ(links[3].location.pageNumber, 3);
    EXPECT_EQ(links[3].destination.pageNumber, 3);
    // The button's frame starts 576 points across and is 72 points wide, so the link spans 576 to
    // 648.
    EXPECT_DOUBLE_EQ(links[3].location.left, 576);
    EXPECT_DOUBLE_EQ(links[3].location.right, 576 + 72);

    const auto& comments = job->GetComments();
    EXPECT_EQ(comments.color, service.state->colours[u"GetDefColor"]);
    ASSERT_EQ(comments.items.size(), 1u);
    EXPECT_EQ(comments.items[0].author, u"Ann Lee");
    EXPECT_EQ(comments.items[0].title, u"Check numbers");
    EXPECT_EQ(comments.items[0].location.pageNumber, 2);
    // The date is a serial day number; a value strictly between two whole days shows that the
    // comment's time of day is kept as a fraction.
    EXPECT_GT(comments.items[0].date, 45325); // 3 February 2024
    EXPECT_LT(comments.items[0].date, 45326);
    // Comments are notes, not printed marks; the footer is hidden for printing.
    EXPECT_EQ(pages[0].allText().find(u"Confidential"), std::u16string::npos);
    // The marker on the first printed slide.
    EXPECT_NE(pages[0].allText().find(service.state->metaJobs.back().first), std::u16string::npos);
}

TEST_F(PowerPointImport, ASlideRangePrintsItsSlidesInItsOrder) {
    UseProfileOf("PowerPoint", R"(Pages="1" Links="3" Comments="1" Other="1")");
    Open(LinkDeck());
    // A reversed range, 3-2, is printed in that order rather than sorted.
    dialogs->pageRange = u"3-2";
    ASSERT_TRUE(Run());
    EXPECT_EQ(importer->SlideList(), (std::vector<int>{3, 2}));
    // Pages maps each slide number to the printed page it lands on: slide 3 to page 1, slide 2 to
    // page 2.
    EXPECT_EQ(importer->Pages(), (PageMap{{3, 1}, {2, 2}}));
    const auto pages = PrintedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].find(u"Last"));
    EXPECT_TRUE(pages[1].find(u"Details"));
    EXPECT_NE(pages[0].allText().find(service.state->metaJobs.back().first), std::u16string::npos);

    const auto job = MetaJob();
    ASSERT_TRUE(job);
    // Slide 1 is not printed: its links are left out, and the link to it from slide 2 too.
    const auto& links = job->GetLinks();
    ASSERT_EQ(links.size(), 1u);
    // The one link left is slide 3's button to itself, renumbered through the page map so that it
    // goes from page 1 to page 1.
    EXPECT_EQ(links[0].location.pageNumber, 1);
    EXPECT_EQ(links[0].destination.pageNumber, 1);
    ASSERT_EQ(job->GetComments().items.size(), 1u);
    EXPECT_EQ(job->GetComments().items[0].location.pageNumber, 2);
}

TEST_F(PowerPointImport, ThePresentationIsAsItWasAfterEveryRun) {
    Open(LinkDeck());
    // Saved is set and a print range is added before the first state is taken, so the test can
    // tell restoring the earlier values apart from resetting them to defaults.
    com::PutProperty(presentation.dispatch(), u"Saved", Variant::Bool(true));
    const Variant ranges = Get(Get(presentation, u"PrintOptions"), u"Ranges");
    com::CallMethod(ranges.dispatch(), u"Add", {Variant(1), Variant(2)});
    const std::string before = StateOf(powerpoint, presentation);

    for (const char* profile : {kAllOn, R"(Pages="1" Links="3" Comments="1" Other="0")"}) {
        SCOPED_TRACE(profile);
        UseProfileOf("PowerPoint", profile);
        dialogs->pageRange = u"2-3";
        // The old importer is destroyed before the next one is built, so only one is attached at a
        // time and its teardown has already run.
        importer.reset();
        importer = std::make_unique<CPPMetaImporter>(*manager);
        ImportSink completed;
        ASSERT_TRUE(Run(completed));
        EXPECT_TRUE(completed.finished);
        EXPECT_EQ(StateOf(powerpoint, presentation), before);
        // callsBeforePrint counts the sink calls a full run made before printing; cancelling at
        // each of them in turn must fail the run and still leave the state unchanged.
        for (int at = 1; at <= completed.callsBeforePrint; ++at) {
            importer.reset();
            importer = std::make_unique<CPPMetaImporter>(*manager);
            ImportSink sink;
            sink.cancelAt = at;
            EXPECT_FALSE(Run(sink)) << at;
            EXPECT_EQ(StateOf(powerpoint, presentation), before) << "cancelled at " << at;
        }
    }

    importer.reset();
    importer = std::make_unique<CPPMetaImporter>(*manager);
    // When the service refuses meta jobs, the run still returns true but reports an error through
    // RunError, and the state must come back all the same.
    service.state->refuseMetaJobs = true;
    ImportSink failed;
    EXPECT_TRUE(Run(failed));
    EXPECT_NE(importer->RunError(), "");
    EXPECT_EQ(StateOf(powerpoint, presentation), before);
    // Saved is restored only when the importer is destroyed, so it is checked after the reset.
    importer.reset();
    EXPECT_TRUE(Get(presentation, u"Saved").ToBool());
}

TEST_F(PowerPointImport, OpeningFailuresSayWhy) {
    // The link deck's bytes are the base for both cases: an encrypted copy, and a damaged copy
    // that keeps only the first 200 bytes.
    const auto deck = LinkDeck().bytes();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {"protected", office::testing::encryptAgile(deck, u"secret", 1), {"MainSettings\\Application\\Messages\\MsgWrngPassw"}},
        {"damaged", std::vector<uint8_t>(deck.begin(), deck.begin() + 200), {"MainSettings\\Application\\Messages\\MsgErrOpenDoc"}},
    };
    // Each case writes its bytes to a file named after it and expects exactly the listed message
    // keys, with the list cleared first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        const auto path = dir / (std::string(c.what) + ".pptx");
        office::testing::writeFile(path, c.bytes);
        EXPECT_FALSE(manager->OpenDocument(toUtf16(path.string())));
        EXPECT_EQ(dialogs->messages, c.messages);
    }
    // A missing file: refused before PowerPoint is asked, without a message.
    dialogs->messages.clear();
    EXPECT_FALSE(manager->OpenDocument(toUtf16((dir / "missing.pptx").string())));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(manager->GetDocument());
}
