// A presentation through the whole system (`corvane convert`, the Office host's PowerPoint,
// the service on a private bus, the virtual printer, the builder), read back: the slide size as
// the page size, the links of text runs and of a button over what they cover, the comment, and
// a slide range printed in its own order.

#include "CORVANE/converters/tests/OfficeFixtures.h"
#include "Installation.h"
#include "PdfContent.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test::e2e;
namespace readback = corvane::test::pdf;
namespace fs = std::filesystem;

TEST(PowerPointEndToEnd, SlidesKeepTheirLinksAndComments) {
    if (!HaveBus()) GTEST_SKIP() << "dbus-daemon is not installed";
    Installation installation;
    installation.Register();
    const fs::path source = installation.Root() / "deck.pptx";
    converters::testing::LinkDeck().save(source);
    const fs::path pdf = installation.Root() / "deck.pdf";
    Result run = installation.Convert({source.string(), "-o", pdf.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;

    readback::Content content = readback::Read(pdf);
    ASSERT_EQ(content.pageSizes.size(), 3u);
    for (const auto& size : content.pageSizes) {
        EXPECT_NEAR(size.right, 720, 0.5);
        EXPECT_NEAR(size.bottom, 540, 0.5);
    }
    ASSERT_EQ(content.links.size(), 4u);
    EXPECT_EQ(content.links[0].page, 1);
    EXPECT_EQ(content.links[0].targetPage, 2);
    EXPECT_EQ(content.links[1].uri, "https://example.com/results");
    EXPECT_LE(content.links[0].area.right, content.links[1].area.left + 0.5);
    EXPECT_EQ(content.links[2].page, 2);
    EXPECT_EQ(content.links[2].targetPage, 1);
    // The action button "next slide" on the last slide points to that slide.
    EXPECT_EQ(content.links[3].page, 3);
    EXPECT_EQ(content.links[3].targetPage, 3);
    ASSERT_EQ(content.notes.size(), 1u);
    EXPECT_EQ(content.notes[0].page, 2);
    EXPECT_EQ(content.notes[0].author, "Ann Lee");
    EXPECT_EQ(content.notes[0].text, "Check numbers");

    if (readback::HavePdfToText()) {
        EXPECT_EQ(content.WordsIn(1, content.links[0].area), "See");
        EXPECT_EQ(content.WordsIn(1, content.links[1].area), "the results online");
        EXPECT_EQ(content.WordsIn(2, content.links[2].area), "Back");
        EXPECT_EQ(content.PageText(1).find("Confidential"), std::string::npos); // the footer hidden
        EXPECT_EQ(content.PageText(1).find("$#guid"), std::string::npos);
    }

    // Slides 3 and 2, in that order: the button's link goes to its own page, the link back to
    // slide 1 (not printed) is left out, the comment goes with slide 2.
    const fs::path range = installation.Root() / "range.pdf";
    run = installation.Convert({"--pages", "3-2", source.string(), "-o", range.string(), "-t", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    content = readback::Read(range);
    ASSERT_EQ(content.pageSizes.size(), 2u);
    ASSERT_EQ(content.links.size(), 1u);
    EXPECT_EQ(content.links[0].page, 1);
    EXPECT_EQ(content.links[0].targetPage, 1);
    ASSERT_EQ(content.notes.size(), 1u);
    EXPECT_EQ(content.notes[0].page, 2);
    if (readback::HavePdfToText()) {
        EXPECT_EQ(content.PageText(1).find("Last"), 0u) << content.PageText(1);
        EXPECT_EQ(content.PageText(2).find("Details"), 0u) << content.PageText(2);
    }
}
