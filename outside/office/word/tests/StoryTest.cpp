/*
 * Tests Story's offset bookkeeping. Inserting and erasing text must shift or clip hyperlink,
 * bookmark and table ranges, and must keep paragraph marks, formats and paragraph lookups
 * consistent.
 */
#include <gtest/gtest.h>

#include "outside/office/word/model/Story.h"
#include "platform/text/Utf16.h"

using namespace corvane::office::word;
using corvane::platform::toUtf8;

namespace {

// Offsets: "link" is 3..7 and "cd\rx" is 8..12, with the second paragraph mark at 12.
Story sample() {
    // "ab link cd\r" + "x\r" with a link over "link" and a bookmark over "cd\rx".
    Story s;
    s.append(u"ab link cd", 0);
    s.endParagraph(0, 0);
    s.append(u"x", 0);
    s.endParagraph(1, 0);
    s.hyperlinks.push_back({{3, 7}, u"http://a", {}, {}, 0});
    s.bookmarks.push_back({u"b", {8, 12}});
    return s;
}

} // namespace

TEST(Story, InsertMovesWhatFollowsAndSplitsParagraphs) {
    Story s = sample();
    // Inserting four characters at 3 shifts the link from 3..7 to 7..11 and tags the new text with
    // format 5.
    s.insert(3, u"new ", 5);
    EXPECT_EQ(toUtf8(s.text), "ab new link cd\rx\r");
    EXPECT_EQ(s.hyperlinks[0].range.start, 7u);
    EXPECT_EQ(s.hyperlinks[0].range.end, 11u);
    EXPECT_EQ(s.formats[3], 5u);
    s.insert(1, u"\r", 0);
    ASSERT_EQ(s.paragraphs.size(), 3u);
    EXPECT_EQ(s.paragraphs[0].end, 1u);
    EXPECT_EQ(s.paragraphAt(0), 0u);
    EXPECT_EQ(s.paragraphAt(2), 1u);
    EXPECT_EQ(s.paragraphStart(1), 2u);
}

TEST(Story, EraseKeepsTheLastMarkAndPullsRangesToTheCut) {
    Story s = sample();
    // Removing 5..9 deletes "nk c": the link clips to 3..5 and the bookmark's start moves to the
    // cut at 5.
    s.erase(5, 9);
    EXPECT_EQ(toUtf8(s.text), "ab lid\rx\r");
    EXPECT_EQ(s.hyperlinks[0].range.start, 3u);
    EXPECT_EQ(s.hyperlinks[0].range.end, 5u);
    EXPECT_EQ(s.bookmarks[0].range.start, 5u);
    s.erase(0, s.size());
    EXPECT_EQ(toUtf8(s.text), "\r");
    ASSERT_EQ(s.paragraphs.size(), 1u);
    EXPECT_EQ(s.paragraphs[0].format, 1u); // the surviving mark's paragraph
    EXPECT_TRUE(s.hyperlinks.empty());
}

TEST(Story, ErasingIntoATableTurnsItIntoParagraphs) {
    Story s;
    s.append(u"a", 0);
    s.endParagraph(0, 0, MarkKind::CellEnd);
    s.endParagraph(0, 0, MarkKind::RowEnd);
    s.endParagraph(0, 0);
    Table t;
    t.range = {0, 3};
    TableRow r;
    r.range = {0, 3};
    r.cells.push_back({{0, 2}});
    t.rows.push_back(r);
    s.tables.push_back(t);
    // Removing "a" breaks the cell, so the table is dropped and its cell and row marks become
    // plain paragraph marks.
    s.erase(0, 1);
    EXPECT_TRUE(s.tables.empty());
    EXPECT_EQ(toUtf8(s.text), "\r\r\r");
    for (const Paragraph& p : s.paragraphs)
        EXPECT_EQ(p.kind, MarkKind::Paragraph);
}
