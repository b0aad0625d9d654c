/*
 * Converts Comments, Revisions and Footnotes lists into /Text annotations, then checks each note's
 * icon, author, contents, modification date, colour and position in the saved PDF. The expected
 * notes follow the order in which the lists and their items appear in the meta. Every placed note
 * shares one Location on page 1, so a single area checks all positions.
 */
#include "ConvFixtures.h"
#include "platform/com/HResult.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// This is the page-1 area shared by the placed notes; its top-left corner is (297, 96.5).
const char* kLocation =
    "<Location PageNumber='1' Left='297' Top='96.5' Right='312' Bottom='111.5'/>";

// PDF colour components run from 0 to 1, so each 0–255 channel is divided by 255.
std::vector<double> rgb(double r, double g, double b) {
    return {r / 255, g / 255, b / 255};
}

void expectColor(QPDFObjectHandle note, const std::vector<double>& expected,
                 const std::string& what) {
    auto c = numbers(note.getKey("/C"));
    ASSERT_EQ(c.size(), 3u) << what;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(c[i], expected[i], 0.01) << what;
}

} // namespace

TEST(Notes, CommentsRevisionsAndFootnotes) {
    const std::string meta =
        std::string("<Comments Color='#FF0000'>") +
        "<Comment Author='Ann' Title='first\\nline' Date='38000.5'>" + kLocation +
        "</Comment>"
        "<Comment Author='Bob' Title='a\\\\nb' Color='#00FF00'>" +
        kLocation +
        "</Comment>"
        "<Comment Title='gone'><Location PageNumber='3'/></Comment>"
        "</Comments><Revisions Color='#FF0000'>"
        "<Revision Author='Cy' Title='Inserted' Date='39120.484' Color='#123456'>" +
        kLocation +
        "</Revision>"
        "<Revision Title='no colour'>" +
        kLocation +
        "</Revision>"
        "</Revisions><Footnotes>"
        "<Footnote Author='ignored' Title='1 A footnote\\r' Date='38000.5' Color='#FFFFFF'>" +
        kLocation +
        "</Footnote>"
        "</Footnotes>";
    ConvertRun run = convert(meta, 2);
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    auto notes = saved.annotations(0, "/Text");
    // The comment placed on page 3 is dropped because only two pages are converted, leaving two
    // comments, two revisions and one footnote.
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_TRUE(saved.annotations(1, "/Text").empty());

    struct Expected {
        const char* icon;
        const char* author; // nullptr: none
        const char* contents;
        const char* date; // nullptr: none
        std::vector<double> color;
    };
    // A date counts days, with the fraction as the time of day: .5 gives 12:00:00, and .484 gives
    // 41817.6 seconds, rounded to 11:36:58. Revisions keep their own colour, and a revision
    // without one is black even though its list has a colour.
    const Expected expected[] = {
        {"/Comment", "Ann", "first\nline", "D:20040114120000", rgb(255, 0, 0)},
        // The item's own colour does not count for comments; no date gives the epoch. An
        // escaped backslash before "n" stays a backslash and a letter.
        {"/Comment", "Bob", "a\\nb", "D:18991230000000", rgb(255, 0, 0)},
        {"/Help", "Cy", "Inserted", "D:20070207113658", rgb(0x12, 0x34, 0x56)},
        {"/Help", nullptr, "no colour", "D:18991230000000", rgb(0, 0, 0)},
        // A footnote list without colour makes black notes, with no author and no date.
        {"/Note", nullptr, "1 A footnote\r", nullptr, rgb(0, 0, 0)},
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        const Expected& e = expected[i];
        QPDFObjectHandle note = notes[i];
        EXPECT_EQ(note.getKey("/Name").getName(), e.icon) << i;
        if (e.author)
            EXPECT_EQ(text(note.getKey("/T")), e.author) << i;
        else
            EXPECT_FALSE(note.hasKey("/T")) << i;
        EXPECT_EQ(text(note.getKey("/Contents")), e.contents) << i;
        if (e.date)
            EXPECT_EQ(note.getKey("/M").getStringValue(), e.date) << i;
        else
            EXPECT_FALSE(note.hasKey("/M")) << i;
        expectColor(note, e.color, std::to_string(i));
        // The icon hangs from the placed area's top-left corner.
        auto rect = numbers(note.getKey("/Rect"));
        // The icon's top-left corner sits at Left 297 and, with no PageSize, at y 792 − 96.5 =
        // 695.5.
        EXPECT_NEAR(rect[0], 297, 0.01) << i;
        EXPECT_NEAR(rect[3], 792 - 96.5, 0.01) << i;
    }
}

// The serial 99999999 lies outside the calendar the date string covers, so the note gets no /M at
// all rather than a clamped date.
TEST(Notes, DatesOutsideTheCalendarSetNoDate) {
    ConvertRun run = convert(std::string("<Comments><Comment Date='99999999'>") + kLocation +
                             "</Comment></Comments>");
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    auto notes = saved.annotations(0, "/Text");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FALSE(notes[0].hasKey("/M"));
}
