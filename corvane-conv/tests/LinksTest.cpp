/*
 * Converts meta jobs that hold links and bookmarks, then reads the saved PDF back to check each
 * page's link annotations and the outline tree. Each case builds meta XML with the fixtures'
 * position helper, runs convert with a page count, and inspects the result through SavedPdf. Meta
 * page numbers count from 1, while annotations and pageIndexOf count from 0. Trimming to 592 × 762
 * adds offsets of 10 and 15, so a placed rectangle's y is 777 minus the meta value.
 */
#include "ConvFixtures.h"
#include "platform/com/HResult.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// Compares two number lists to within 0.01 each. The size check comes first so indexing stays in
// range; as a fatal assertion inside a void helper, it ends only this helper, not the calling
// test.
void expectNumbers(const std::vector<double>& got, const std::vector<double>& expected,
                   const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 0.01) << what << " [" << i << "]";
}

} // namespace

TEST(Links, BecomeLinkAnnotationsWithTheirTargets) {
    // Three pages trimmed to 592 × 762: offsets (10, 15), T = 762.
    const std::string meta =
        "<PageSize Width='592' Height='762'/><Links>"
        "<Link ToURL='1' URL='https://example.org/a?b=1&amp;c'>" +
        position("Location", 1, 100, 50, 200, 70) +
        "</Link>"
        "<Link ToURL='1'>" +
        position("Location", 1, 10, 10, 20, 20) +
        "</Link>"
        "<Link ToURL='0'>" +
        position("Destination", 3, 90, 144, 90.1, 144.1) +
        position("Location", 2, 120, 300, 190, 313) +
        "</Link>"
        "<Link ToURL='0'>" +
        position("Destination", 0, 5, 5, 6, 6) + position("Location", 2, 30, 40, 50, 60) +
        "</Link>"
        "<Link ToURL='0'>" +
        position("Destination", 9, 5, 5, 6, 6) + position("Location", 2, 1, 2, 3, 4) +
        "</Link>"
        "<Link ToURL='1' URL='x'>" +
        position("Location", 4, 1, 1, 2, 2) +
        "</Link>" // no page 4: skipped
        "<Link ToURL='1' URL='y'>" +
        position("Location", 0, 1, 1, 2, 2) +
        "</Link>" // no page 0: skipped
        "</Links>";
    // With three pages, Location page 4 and page 0 are out of range, so those two links are
    // dropped rather than placed elsewhere.
    ConvertRun run = convert(meta, 3);
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);

    auto first = saved.annotations(0, "/Link");
    ASSERT_EQ(first.size(), 2u);
    // Location (100, 50, 200, 70) becomes x 100 + 10 = 110 and 210, and y 777 − 70 = 707 and 777 −
    // 50 = 727.
    expectNumbers(numbers(first[0].getKey("/Rect")), {110, 707, 210, 727}, "web link");
    EXPECT_EQ(first[0].getKey("/A").getKey("/S").getName(), "/URI");
    // The XML entity &amp; is read back as a plain ampersand in the stored URI.
    EXPECT_EQ(first[0].getKey("/A").getKey("/URI").getStringValue(), "https://example.org/a?b=1&c");
    EXPECT_EQ(first[0].getKey("/H").getName(), "/I");
    expectNumbers(numbers(first[0].getKey("/Border")), {0, 0, 0}, "invisible border");
    // A web link with an empty address is still a web link.
    EXPECT_EQ(first[1].getKey("/A").getKey("/URI").getStringValue(), "");

    auto second = saved.annotations(1, "/Link");
    // All three links whose Location is page 2 land here, whatever their Destination page.
    ASSERT_EQ(second.size(), 3u);
    expectNumbers(numbers(second[0].getKey("/Rect")), {130, 777 - 313, 200, 777 - 300},
                  "internal link");
    // To page 3, at the target point moved by the link's own page's offsets.
    QPDFObjectHandle dest = second[0].getKey("/Dest");
    ASSERT_TRUE(dest.isArray());
    // pageIndexOf counts from 0, so 2 is the third page.
    EXPECT_EQ(saved.pageIndexOf(dest.getArrayItem(0)), 2);
    EXPECT_EQ(dest.getArrayItem(1).getName(), "/XYZ");
    // x is Destination Left 90 plus the offset 10; y on the next line is 762 − 144 + 15 = 633.
    EXPECT_NEAR(dest.getArrayItem(2).getNumericValue(), 100, 0.01);
    EXPECT_NEAR(dest.getArrayItem(3).getNumericValue(), 762 - 144 + 15, 0.01);
    // A null zoom in an /XYZ destination leaves the viewer's zoom as it is.
    EXPECT_TRUE(dest.getArrayItem(4).isNull());
    // No target page (0 or past the end): the link's own area on its own page, without offsets.
    for (int i : {1, 2}) {
        QPDFObjectHandle own = second[static_cast<size_t>(i)].getKey("/Dest");
        ASSERT_TRUE(own.isArray()) << i;
        EXPECT_EQ(saved.pageIndexOf(own.getArrayItem(0)), 1) << i;
        EXPECT_EQ(own.getArrayItem(1).getName(), "/XYZ");
    }
    QPDFObjectHandle own = second[1].getKey("/Dest");
    // Location Left 30 and Top 40 give x 30 and y 762 − 40 = 722, with neither offset added.
    EXPECT_NEAR(own.getArrayItem(2).getNumericValue(), 30, 0.01);
    EXPECT_NEAR(own.getArrayItem(3).getNumericValue(), 762 - 40, 0.01);
    // The links aimed at pages 4 and 0 were skipped, so the third page has none.
    EXPECT_TRUE(saved.annotations(2, "/Link").empty());
}

// Each case gives Order values, and optionally pages, for bookmarks titled A, B, C… in turn, plus
// the expected outline written as titles with children in parentheses. In the case 1, 0, 2, 0, 1:
// A opens level 1, B stays there, C goes under B, D stays beside C, and E returns to level 1. A
// bookmark on a page past the two converted pages makes no item, which also leaves the next deeper
// one without a parent.
TEST(Bookmarks, OrdersBuildTheOutlineTree) {
    struct Case {
        std::vector<int> orders;
        std::vector<int> pages; // empty: all on page 1
        std::string outline;
    };
    const Case cases[] = {
        {{1, 2, 2, 1, 3}, {}, "A(B,C),D(E)"},
        {{1, 3}, {}, "A(B)"}, // levels may skip
        {{2, 1}, {}, "B"},    // nothing to hang the first one on
        {{0, 0, 0}, {}, "A,B,C"},
        {{1, 0, 2, 0, 1}, {}, "A,B(C,D),E"}, // 0 stays at the current level
        {{1, 2, 3, 2, 1}, {}, "A(B(C),D),E"},
        {{1, 2, 3, 1, 2}, {}, "A(B(C)),D(E)"},
        {{1, 1, 2}, {1, 5, 1}, "A"}, // B has no page: it makes no item, C no parent
        {{1, 2, 1, 2}, {5, 1, 1, 1}, "C(D)"},
        {{1, -1, 1}, {}, "A"}, // below the top level the list ends
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        std::string meta = "<Bookmarks>";
        for (size_t i = 0; i < c.orders.size(); ++i) {
            // Without a page list, every bookmark points at page 1, which exists among the two
            // converted pages.
            const int page = c.pages.empty() ? 1 : c.pages[i];
            // Titles are successive letters from A, so the expected outline can name each bookmark
            // by its position.
            meta += "<Bookmark ToURL='0' Title='" + std::string(1, static_cast<char>('A' + i)) +
                    "' Order='" + std::to_string(c.orders[i]) + "'>" +
                    position("Destination", page, 72, 100, 72.1, 100.1) + "</Bookmark>";
        }
        meta += "</Bookmarks>";
        ConvertRun run = convert(meta, 2);
        ASSERT_EQ(run.result, com::S_OK);
        SavedPdf saved(run.output);
        // Printing the orders identifies the failing case, since the loop body is the same for all
        // cases.
        EXPECT_EQ(saved.outline(), c.outline) << ::testing::PrintToString(c.orders);
    }
}

// The top item must go to page 2 at (72 + 10, 762 − 100 + 15) = (82, 677). Levels 2 to 3000 that
// follow each ask to nest one deeper than the last.
TEST(Bookmarks, DestinationAndDeepNesting) {
    std::string meta = "<PageSize Width='592' Height='762'/><Bookmarks>"
                       "<Bookmark Title='Top' Order='1'>" +
                       position("Destination", 2, 72, 100, 72.1, 100.1) + "</Bookmark>";
    // A long run of ever deeper levels.
    for (int level = 2; level <= 3000; ++level)
        meta += "<Bookmark Title='x' Order='" + std::to_string(level) + "'>" +
                position("Destination", 1, 0, 0, 0, 0) + "</Bookmark>";
    meta += "</Bookmarks>";
    ConvertRun run = convert(meta, 2);
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    QPDFObjectHandle top = saved.pdf().getRoot().getKey("/Outlines").getKey("/First");
    EXPECT_EQ(text(top.getKey("/Title")), "Top");
    QPDFObjectHandle dest = top.getKey("/Dest");
    EXPECT_EQ(saved.pageIndexOf(dest.getArrayItem(0)), 1);
    EXPECT_EQ(dest.getArrayItem(1).getName(), "/XYZ");
    EXPECT_NEAR(dest.getArrayItem(2).getNumericValue(), 82, 0.01);
    EXPECT_NEAR(dest.getArrayItem(3).getNumericValue(), 762 - 100 + 15, 0.01);
    // Nested as deep as an outline goes; the deeper ones join the deepest level, none is lost.
    int depth = 0;
    QPDFObjectHandle deepest = top;
    // Follows /First down from the top item; the last dictionary reached is the deepest level.
    for (QPDFObjectHandle item = top; item.isDictionary(); item = item.getKey("/First")) {
        ++depth;
        deepest = item;
    }
    // Levels 1 to 256 nest one inside the other, and each later level joins the 256th.
    EXPECT_EQ(depth, 256);
    int siblings = 0;
    for (QPDFObjectHandle item = deepest; item.isDictionary(); item = item.getKey("/Next"))
        ++siblings;
    // The deepest level holds the item of level 256 and those of levels 257 to 3000, so 3000 − 255
    // = 2745 items are walked through /Next.
    EXPECT_EQ(siblings, 3000 - 255);
}
