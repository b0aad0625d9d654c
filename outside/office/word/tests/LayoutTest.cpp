/*
 * Tests the layout engine. Each test builds a small document with DocxFixture, reads it into a
 * WordDocument, runs layoutDocument and checks line boxes, pages, pieces and decorations. kLetter
 * gives a 612 by 792 point page (12240 by 15840 twentieths) with one-inch margins, so the text
 * area runs from x 72 to 540 and from y 72 to 720. Line positions are indexes into the story's
 * UTF-16 text, and x[i] is the left edge of character start + i, so x[i + 1] is its right edge.
 */
#include <gtest/gtest.h>

#include "outside/office/word/layout/LayoutEngine.h"
#include "outside/office/word/model/DocumentReader.h"
#include "outside/office/word/tests/DocxFixture.h"
#include "platform/gdi/Font.h"
#include "platform/text/Utf16.h"

using namespace corvane::office::word;
using namespace corvane::office::word::test;
using corvane::platform::toUtf8;

namespace {

// Reads the fixture's package, built in memory, into a fresh WordDocument.
WordDocument read(const DocxFixture& fixture) {
    WordDocument doc;
    readDocument(fixture.package(), doc);
    return doc;
}

// Builds a one-run paragraph; pPr and rPr are written only when non-empty. xml:space keeps
// trailing spaces, which the line-break test relies on.
std::string para(const std::string& text, const std::string& pPr = "", const std::string& rPr = "") {
    return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r>" +
           (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" +
           text + "</w:t></w:r></w:p>";
}

const char* kLetter = R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>
    <w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720"/>
    </w:sectPr>)";

// The text of the main story on each page, joined.
std::vector<std::string> pageTexts(const WordDocument& doc, const DocumentLayout& layout) {
    // Holds one string per page. Only lines of story 0, the main story, are gathered, so header
    // and footer lines are left out; each line adds its text from start to end, paragraph marks
    // and page breaks included.
    std::vector<std::string> out(layout.pages.size());
    for (const LineBox& l : layout.lines)
        if (l.story == 0)
            out[static_cast<size_t>(l.page)] += toUtf8(doc.main().text.substr(l.start, l.end - l.start));
    return out;
}

} // namespace

TEST(Layout, LinesBreakAtSpacesWithinTheMarginsAndMatchTheFontsWidths) {
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    // sz is in half points, so 24 is 12 point Arial, matching the font made below.
    WordDocument doc = read(DocxFixture().body(
        para(words, "", R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:sz w:val="24"/>)") + kLetter));
    DocumentLayout layout = layoutDocument(doc);
    ASSERT_EQ(layout.pages.size(), 1u);
    ASSERT_GT(layout.lines.size(), 3u);
    corvane::gdi::LogFont lf;
    lf.faceName = u"Arial";
    auto font = corvane::gdi::Font::withEmSize(lf, 12);
    for (const LineBox& l : layout.lines) {
        // The left margin of 1440 twentieths is 72 points.
        EXPECT_GE(l.x.front(), 72 - 0.01);
        // Every line but the last ends after a space, and its words stay inside the margin.
        const std::u16string& t = doc.main().text;
        // The line that reaches the story's last character ends with the paragraph mark, so only
        // earlier lines must end with a space.
        if (l.end < t.size() - 1) EXPECT_EQ(t[l.end - 1], u' ');
        // Walks back over trailing spaces and paragraph marks to the last visible character; its
        // right edge must not pass 612 - 72 = 540.
        size_t lastInk = l.end - 1;
        while (lastInk > l.start && (t[lastInk] == u' ' || t[lastInk] == u'\r'))
            --lastInk;
        EXPECT_LE(l.x[lastInk - l.start + 1], 540 + 0.01);
        // Advances are the font's own.
        EXPECT_NEAR(l.x[1] - l.x[0], font.exactAdvance(t[l.start]), 0.01);
    }
    // Lines follow each other by the font's line height, from the top margin.
    EXPECT_NEAR(layout.lines[0].top, 72, 0.01);
    const auto m = font.exactMetrics();
    // The pitch from one line to the next is the font's height plus its external leading.
    EXPECT_NEAR(layout.lines[1].top - layout.lines[0].top, m.height + m.externalLeading, 0.01);
}

TEST(Layout, PageAndSectionBreaksStartNewPagesAndNumbersRestart) {
    WordDocument doc = read(DocxFixture()
        .footer("rIdF", R"(<w:p><w:fldSimple w:instr=" PAGE "><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>)")
        .body(para("one") + "<w:p><w:r><w:t>two</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r>"
              "<w:r><w:t>three</w:t></w:r></w:p>" +
              "<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>"
              "</w:sectPr></w:pPr><w:r><w:t>four</w:t></w:r></w:p>" + para("five") +
              R"(<w:sectPr><w:pgNumType w:start="7"/><w:pgSz w:w="15840" w:h="12240"/></w:sectPr>)"));
    // "two" ends with a page break, so "three" starts page 2 in the same section. The sectPr in
    // "four"'s paragraph ends section one, so "five" starts page 3 in the last section, which
    // restarts numbering at 7 and is 15840 twentieths (792 points) wide.
    DocumentLayout layout = layoutDocument(doc);
    ASSERT_EQ(layout.pages.size(), 3u);
    auto texts = pageTexts(doc, layout);
    // In the story text, a page break appears as \f and a paragraph end as \r.
    EXPECT_EQ(texts[0], "one\rtwo\f");
    EXPECT_EQ(texts[1], "three\rfour\r");
    EXPECT_EQ(texts[2], "five\r");
    EXPECT_EQ(layout.pages[1].number, 2);
    EXPECT_EQ(layout.pages[2].number, 7);
    EXPECT_DOUBLE_EQ(layout.pages[2].width, 792);
    // The footer prints the page's number on every page.
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        std::string printed;
        for (uint32_t li : layout.pages[p].lines)
            for (const Piece& piece : layout.lines[li].pieces)
                if (piece.kind == Piece::Kind::Field) printed += toUtf8(piece.text);
        EXPECT_EQ(printed, std::to_string(layout.pages[p].number));
    }
}

TEST(Layout, RightTabWithDotLeaderEndsAtTheStop) {
    WordDocument doc = read(DocxFixture().body(
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="8640"/></w:tabs></w:pPr>
             <w:r><w:t>Chapter</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>12</w:t></w:r></w:p>)" +
        std::string(kLetter)));
    DocumentLayout layout = layoutDocument(doc);
    // The text is "Chapter" at 0 to 6, the tab at 7, "12" at 8 and 9 and the paragraph mark at 10,
    // so x at 10 is the right edge of "12". The stop at 8640 twentieths is 432 points.
    const LineBox& l = layout.lines.at(0);
    // "12" ends at the stop (72 + 432 points).
    EXPECT_NEAR(l.x[10 - l.start], 504, 0.01);
    bool leader = false;
    // A leader piece must start after "Chapter" ends (x[7]), and its dots, each advances[0] wide,
    // must end by the start of "12" (x[8]).
    for (const Piece& p : l.pieces)
        if (p.kind == Piece::Kind::Leader) {
            leader = true;
            EXPECT_EQ(p.text[0], u'.');
            EXPECT_GT(p.x, l.x[7]);
            EXPECT_LE(p.x + p.text.size() * p.advances[0], l.x[8] + 0.01);
        }
    EXPECT_TRUE(leader);
}

TEST(Layout, TableRowsStackAndCellsKeepTheirColumns) {
    auto cell = [](const char* t) { return std::string("<w:tc><w:p><w:r><w:t>") + t + "</w:t></w:r></w:p></w:tc>"; };
    std::string rows;
    // Eighty rows overflow one page, so the table must continue on a second.
    for (int i = 0; i < 80; ++i)
        rows += "<w:tr>" + cell("left") + cell("right") + "</w:tr>";
    WordDocument doc = read(DocxFixture().body(
        "<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
        "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"2880\"/></w:tblGrid>" +
        rows + "</w:tbl><w:p/>" + kLetter));
    DocumentLayout layout = layoutDocument(doc);
    EXPECT_GE(layout.pages.size(), 2u);
    for (const LineBox& l : layout.lines) {
        // Lines after the table and lines starting with a cell mark are skipped, so the rest start
        // with "left" or "right". Columns are 2880 twentieths (144 points) wide with text 5.4
        // points inside the cell, so x is 77.4 or 221.4, and no line may pass the bottom margin at
        // 720.
        if (l.start >= doc.main().tables.at(0).range.end || doc.main().text[l.start] == kCellMark)
            continue;
        const bool right = doc.main().text[l.start] == u'r';
        EXPECT_NEAR(l.x[0], right ? 72 + 144 + 5.4 : 72 + 5.4, 0.01);
        EXPECT_LT(l.top + l.height, 792 - 72 + 0.01);
    }
    // The table's borders are expected to show as decorations on the first page.
    EXPECT_FALSE(layout.pages[0].decorations.empty());
}

TEST(Layout, ShapesInTableCellsGoWithTheirLineAndLeaveTheBodyAlone) {
    auto cell = [](const char* t) { return std::string("<w:tc>") + para(t) + "</w:tc>"; };
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"2880\"/>"
                              "</w:tblGrid><w:tr>" + cell("one") + cell("two") + "</w:tr><w:tr>" +
                              cell("three") + cell("four") + "</w:tr></w:tbl>";
    WordDocument doc = read(DocxFixture().body(table + para("After the table.") + kLetter));
    // Layout without the shape, kept to compare against below.
    const DocumentLayout plain = layoutDocument(doc);

    // A wide box wrapped square beside "three", reaching over the paragraph after the table.
    Shape box;
    box.width = 400;
    box.height = 200;
    box.left = 20;
    box.top = 2;
    box.verticalFrom = RelativeTo::Line;
    box.wrap = Wrap::Square;
    box.fillVisible = true;
    box.fillColor = 0x123456;
    doc.shapes.push_back(box);
    const uint32_t three = static_cast<uint32_t>(doc.main().text.find(u"three"));
    // Anchors the shape one character into "three", in the second row's first cell, by pairing
    // that position with 0.
    doc.main().shapes.push_back({three + 1, 0});
    const DocumentLayout layout = layoutDocument(doc);

    const auto threeAt = layout.locate(0, three);
    std::vector<Decoration> fills;
    for (const Decoration& d : layout.pages.at(0).decorations)
        if (d.kind == Decoration::Kind::Fill && d.color == 0x123456) fills.push_back(d);
    ASSERT_EQ(fills.size(), 1u);
    // The fill is placed from the line holding "three": 2 below the line's top and 20 right of the
    // cell's text edge at 72 + 5.4.
    EXPECT_NEAR(fills[0].y0, threeAt.top + 2, 0.01);
    EXPECT_NEAR(fills[0].x0, 72 + 5.4 + 20, 0.01);
    // The body's lines are where they were without the box.
    ASSERT_EQ(layout.lines.size(), plain.lines.size());
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        EXPECT_EQ(layout.lines[i].top, plain.lines[i].top);
        EXPECT_EQ(layout.lines[i].x, plain.lines[i].x);
    }
}

TEST(Layout, LocatesEveryPositionOnItsLine) {
    WordDocument doc = read(DocxFixture().body(para("abc def") + para("ghi") + kLetter));
    DocumentLayout layout = layoutDocument(doc);
    // "abc def" and its mark take positions 0 to 7, so 4 is "d" and 8 is "g", the first character
    // of the next paragraph.
    Location a = layout.locate(0, 0), d = layout.locate(0, 4), g = layout.locate(0, 8);
    EXPECT_EQ(a.page, 0);
    EXPECT_NEAR(a.x, 72, 0.01);
    EXPECT_GT(d.x, a.x);
    EXPECT_NEAR(d.top, a.top, 0.01);
    EXPECT_GT(g.top, a.top);
    // lineOnPage counts from 1.
    EXPECT_EQ(a.lineOnPage, 1);
    EXPECT_EQ(g.lineOnPage, 2);
}
