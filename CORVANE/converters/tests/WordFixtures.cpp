/*
 * Builds WordprocessingML markup as strings and assembles it into DocxFixture documents for the
 * Word converter's tests and benchmark. The helpers nest into one another: runs go inside
 * paragraphs, bookmarks wrap runs, a heading is a bookmarked paragraph in a heading style, and a
 * table of contents is a field whose result holds linked entries. Each fixture builds a body that
 * ends with the letter-size section, then hands it to the DocxFixture builder together with the
 * styles and any comments, footnotes or web-link relationships. The callers choose the ids of
 * bookmarks, comments and footnotes, and each id must match between the body and the part that
 * refers to it.
 */
#include "WordFixtures.h"

#include <array>

namespace corvane::converters::testing {

// Run properties are written only when given. xml:space="preserve" keeps leading and trailing
// spaces, such as in " or ", which the fixtures rely on between runs. The text goes in as given,
// so it must not contain characters that XML treats as special.
std::string Run(const std::string& text, const std::string& runProperties) {
    return "<w:r>" + (runProperties.empty() ? "" : "<w:rPr>" + runProperties + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

std::string Paragraph(const std::string& runs, const std::string& paragraphProperties) {
    return "<w:p>" + (paragraphProperties.empty() ? "" : "<w:pPr>" + paragraphProperties + "</w:pPr>") +
           runs + "</w:p>";
}

// w:anchor names a bookmark in the same document; the run takes the Hyperlink character style from
// FixtureStyles.
std::string InternalLink(const std::string& bookmark, const std::string& text) {
    return "<w:hyperlink w:anchor=\"" + bookmark + "\">" + Run(text, "<w:rStyle w:val=\"Hyperlink\"/>") +
           "</w:hyperlink>";
}

// The r:id must be registered with DocxFixture::link, as WrappingLink and LargeDocument do.
std::string WebLink(const std::string& relationship, const std::string& text) {
    return "<w:hyperlink r:id=\"" + relationship + "\">" + Run(text, "<w:rStyle w:val=\"Hyperlink\"/>") +
           "</w:hyperlink>";
}

// Start and end carry the same id, which must be unique among the document's bookmarks; the
// headings pass their own numbers.
std::string Bookmarked(const std::string& name, int id, const std::string& runs) {
    const std::string n = std::to_string(id);
    return "<w:bookmarkStart w:id=\"" + n + "\" w:name=\"" + name + "\"/>" + runs +
           "<w:bookmarkEnd w:id=\"" + n + "\"/>";
}

// Passed as a heading's `before`, the break sits in the heading paragraph ahead of its bookmark,
// so the heading opens the new page.
std::string PageBreak() {
    return "<w:r><w:br w:type=\"page\"/></w:r>";
}

// Sizes are in half-points: 22 gives 11 pt body text, and the headings are 16, 14 and 12 pt.
// Outline levels 0 to 2 make Heading1 to Heading3 the contents' levels 1 to 3. TOC entries get a
// dotted right tab at 9350 twips.
std::string FixtureStyles() {
    return R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans"/>
                <w:sz w:val="22"/></w:rPr></w:rPrDefault>
              <w:pPrDefault><w:pPr><w:spacing w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults>
            <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
            <w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
              <w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
            <w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>
              <w:pPr><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="28"/></w:rPr></w:style>
            <w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Normal"/>
              <w:pPr><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:b/><w:sz w:val="24"/></w:rPr></w:style>
            <w:style w:type="paragraph" w:styleId="TOC1"><w:name w:val="toc 1"/><w:basedOn w:val="Normal"/>
              <w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9350"/></w:tabs></w:pPr></w:style>
            <w:style w:type="paragraph" w:styleId="TOC2"><w:name w:val="toc 2"/><w:basedOn w:val="TOC1"/>
              <w:pPr><w:ind w:left="220"/></w:pPr></w:style>
            <w:style w:type="paragraph" w:styleId="TOC3"><w:name w:val="toc 3"/><w:basedOn w:val="TOC1"/>
              <w:pPr><w:ind w:left="440"/></w:pPr></w:style>
            <w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/>
              <w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>)";
}

// 12240 by 15840 twips is 612 by 792 points, US Letter, with one-inch margins of 1440 twips and
// the header and footer half an inch from the edge; every fixture appends this section last in the
// body.
std::string LetterSection() {
    return R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440"
              w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)";
}

namespace {

// The commented text sits between the range start and end, and a separate run carries the
// reference. All three use one id, which must match a Comment in the comments part.
std::string Commented(int id, const std::string& text) {
    const std::string n = std::to_string(id);
    return "<w:commentRangeStart w:id=\"" + n + "\"/>" + Run(text) + "<w:commentRangeEnd w:id=\"" + n +
           "\"/><w:r><w:commentReference w:id=\"" + n + "\"/></w:r>";
}

std::string Comment(int id, const std::string& author, const std::string& date, const std::string& text) {
    return "<w:comment w:id=\"" + std::to_string(id) + "\" w:author=\"" + author + "\" w:date=\"" + date +
           "\"><w:p>" + Run(text) + "</w:p></w:comment>";
}

// The level picks the Heading1 to Heading3 style; `before` goes into the paragraph ahead of the
// bookmark.
std::string Heading(int level, const std::string& bookmark, int id, const std::string& text,
                    const std::string& before = "") {
    return Paragraph(before + Bookmarked(bookmark, id, Run(text)),
                     "<w:pStyle w:val=\"Heading" + std::to_string(level) + "\"/>");
}

// Title, tab and page number all sit in one hyperlink to the heading's bookmark; the page number
// is the literal passed in, not worked out from the layout.
std::string TocEntry(int level, const std::string& bookmark, const std::string& title, int page) {
    return Paragraph("<w:hyperlink w:anchor=\"" + bookmark + "\">" + Run(title) + "<w:r><w:tab/></w:r>" +
                         Run(std::to_string(page)) + "</w:hyperlink>",
                     "<w:pStyle w:val=\"TOC" + std::to_string(level) + "\"/>");
}

// Opens a TOC field with \o over the given outline levels and \h for linked entries. The entries
// written after it form the field's result until TocEnd closes it, so the two must be paired.
std::string TocStart(const std::string& levels) {
    return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
           " TOC \\o \"" + levels + "\" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
           "</w:r></w:p>";
}

std::string TocEnd() {
    return "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

const std::string kFiller =
    "The figures of this part are discussed in the paragraphs that follow, with the reasons "
    "behind them and the plans that come out of them.";

} // namespace

// Five pages, each started by a Heading1 bookmarked page1 to page5 with ids 1 to 5, and from page
// 2 on by a page break. Each page then gets one paragraph of its own kind and a filler paragraph.
DocxFixture FivePages() {
    const std::array<const char*, 5> names = {"one", "two", "three", "four", "five"};
    std::string body;
    for (int page = 1; page <= 5; ++page) {
        const std::string bookmark = "page" + std::to_string(page);
        body += Heading(1, bookmark, page, std::string("Page ") + names[page - 1], page > 1 ? PageBreak() : "");
        switch (page) {
        case 1:
            body += Paragraph(Run("Go ") + InternalLink("page5", "to the last page") + Run(" or ") +
                              InternalLink("page2", "to the second page") + Run(" now."));
            break;
        case 2: body += Paragraph(Run("A ") + Commented(1, "remark") + Run(" on page two.")); break;
        case 3:
            // The footnote reference id 1 matches the footnote passed to footnotes() below.
            body += Paragraph(Run("A note") +
                              "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>" +
                              Run(" on page three."));
            break;
        case 4: body += Paragraph(Run("Another ") + Commented(2, "remark") + Run(" on page four.")); break;
        case 5:
            body += Paragraph(Run("The end, ") +
                              "<w:ins w:id=\"9\" w:author=\"Eve Editor\" w:date=\"2023-05-06T07:08:09Z\">" +
                              Run("newly") + "</w:ins>" + Run(" written."));
            break;
        }
        body += Paragraph(Run(kFiller));
    }
    body += LetterSection();
    DocxFixture f;
    // Comment ids 1 and 2 match the Commented ranges on pages two and four.
    f.styles(FixtureStyles())
        .comments(Comment(1, "Pat Two", "2022-02-02T02:02:02Z", "Seen on page two") +
                  Comment(2, "Quinn Four", "2022-04-04T04:04:04Z", "Seen on page four"))
        .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + Run(" The third page's note.") +
                   "</w:p></w:footnote>")
        .body(body);
    return f;
}

// A web link that starts late on the first line and has text long enough to run on past its end.
DocxFixture WrappingLink() {
    DocxFixture f;
    f.styles(FixtureStyles())
        .link("rIdLong", "https://example.org/long")
        .body(Paragraph(Run("This sentence fills most of the first line of the page before ") +
                        WebLink("rIdLong", "the report on the long way round to the end of the line and beyond") +
                        Run(" comes to its end.")) +
              LetterSection());
    return f;
}

// Three tracked changes at one paragraph's end, each with its own id, author and date: an inserted
// run, the paragraph mark itself inserted (the w:ins inside the paragraph's w:rPr), and a property
// change.
DocxFixture ChangesAtOneSpot() {
    const std::string paragraphChanges =
        R"(<w:pPrChange w:id="3" w:author="Cy" w:date="2023-01-03T00:00:00Z"><w:pPr/></w:pPrChange>)";
    DocxFixture f;
    f.styles(FixtureStyles())
        .body(Paragraph(Run("A sentence with an insertion at its ") +
                            R"(<w:ins w:id="1" w:author="Ann" w:date="2023-01-01T00:00:00Z">)" + Run("very end") +
                            "</w:ins>",
                        R"(<w:jc w:val="left"/><w:rPr><w:ins w:id="2" w:author="Bo" w:date="2023-01-02T00:00:00Z"/></w:rPr>)" +
                            paragraphChanges) +
              Paragraph(Run("The next paragraph.")) + LetterSection());
    return f;
}

// The entries' page numbers 1, 1, 2, 2 are set to match the page break before "Earlier work"; the
// link to "nowhere" has no bookmark to land on.
DocxFixture ThreeLevelContents() {
    std::string body = Paragraph(Run("Contents"), "<w:pStyle w:val=\"Heading1\"/>");
    body += TocStart("1-3");
    body += TocEntry(1, "_Toc1", "Overview", 1);
    body += TocEntry(2, "_Toc2", "Background", 1);
    body += TocEntry(3, "_Toc3", "Earlier work", 2);
    body += TocEntry(1, "_Toc4", "Results", 2);
    body += TocEnd();
    body += Paragraph(Run("See also ") + InternalLink("nowhere", "a place that is gone") + Run(" here."));
    body += Heading(1, "_Toc1", 1, "Overview");
    body += Paragraph(Run(kFiller));
    body += Heading(2, "_Toc2", 2, "Background");
    body += Paragraph(Run(kFiller));
    body += Heading(3, "_Toc3", 3, "Earlier work", PageBreak());
    body += Paragraph(Run(kFiller));
    body += Heading(1, "_Toc4", 4, "Results");
    body += Paragraph(Run(kFiller));
    body += LetterSection();
    DocxFixture f;
    f.styles(FixtureStyles()).body(body);
    return f;
}

// Every part's heading opens with a page break after the contents, and its TOC entry gives page
// n+1; the levels cycle through 1, 2, 3.
DocxFixture LargeDocument(int pages, int links, int comments) {
    std::string toc = TocStart("1-3");
    std::string text;
    std::string commentParts;
    int linkCount = 0, commentCount = 0;
    for (int page = 1; page <= pages; ++page) {
        const int level = (page - 1) % 3 + 1;
        const std::string bookmark = "_Toc" + std::to_string(page);
        const std::string title = "Part " + std::to_string(page);
        toc += TocEntry(level, bookmark, title, page + 1);
        text += Heading(level, bookmark, page, title, PageBreak());
        // Links and comments as evenly over the pages as their numbers allow.
        const int linksHere = links * page / pages - linkCount;
        const int commentsHere = comments * page / pages - commentCount;
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            std::string runs = Run(kFiller + " ");
            // A part's links are dealt to its three paragraphs in turn. n counts links over the
            // whole document: every fourth one is a web link, and the rest point to part n % pages
            // + 1.
            for (int i = paragraph; i < linksHere; i += 3) {
                const int n = linkCount + i;
                runs += Run(" See ") +
                        (n % 4 == 3 ? WebLink("rIdWeb", "the site")
                                    : InternalLink("_Toc" + std::to_string(n % pages + 1), "part " + std::to_string(n % pages + 1))) +
                        Run(".");
            }
            for (int i = paragraph; i < commentsHere; i += 3) {
                // Comment ids run from 1 upward across the whole document; each comment is written
                // both as a range in the text and as an entry in the comments part.
                const int id = commentCount + i + 1;
                runs += Run(" ") + Commented(id, "this point");
                commentParts += Comment(id, "Reviewer " + std::to_string(id % 7), "2024-01-02T03:04:05Z",
                                        "Comment number " + std::to_string(id));
            }
            text += Paragraph(runs);
        }
        linkCount += linksHere;
        commentCount += commentsHere;
    }
    toc += TocEnd();
    DocxFixture f;
    f.styles(FixtureStyles()).link("rIdWeb", "https://example.org/").body(toc + text + LetterSection());
    // A document with no comments gets no comments part.
    if (!commentParts.empty()) f.comments(commentParts);
    return f;
}

} // namespace corvane::converters::testing
