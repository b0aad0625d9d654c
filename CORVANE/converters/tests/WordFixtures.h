#pragma once
// Word documents for the Word converter's tests, written from markup: each shows the structure
// one part of the import is about. The importer's tests open them in the Office host's Word in
// process; the end-to-end tests convert them with `corvane convert`.

#include "outside/office/word/tests/DocxFixture.h"

#include <string>

namespace corvane::converters::testing {

using office::word::test::DocxFixture;

// Markup pieces: a run of text, a paragraph of runs (with paragraph properties), a text
// hyperlink to a bookmark or to a relationship's address, a bookmark around runs.
std::string Run(const std::string& text, const std::string& runProperties = "");
std::string Paragraph(const std::string& runs, const std::string& paragraphProperties = "");
std::string InternalLink(const std::string& bookmark, const std::string& text);
std::string WebLink(const std::string& relationship, const std::string& text);
std::string Bookmarked(const std::string& name, int id, const std::string& runs);
std::string PageBreak();
// The styles the fixtures use: Normal in Liberation Sans 11 pt, Heading 1 and 2, TOC 1 to 3.
std::string FixtureStyles();
// A US Letter section with one-inch margins.
std::string LetterSection();

// Five pages, "Page one" to "Page five", each a heading with the bookmark page1 ... page5.
// Page 1 links to page 5 ("to the last page") and to page 2 ("to the second page"); page 2 and
// page 4 carry a comment, page 3 a footnote, page 5 a tracked insertion.
DocxFixture FivePages();

// One paragraph whose hyperlink to https://example.org/long starts on the first line and wraps
// onto the second: "Read the report on the long way round to the end of the line and beyond".
DocxFixture WrappingLink();

// Three tracked changes that end at one spot: an insertion by Ann ending before the paragraph
// mark, an insertion of the mark by Bo and a change of the paragraph's format by Cy.
DocxFixture ChangesAtOneSpot();

// A table of contents with three levels (\o "1-3" \h, page numbers) linking to its headings,
// and a link to a bookmark that does not exist.
DocxFixture ThreeLevelContents();

// The benchmark's document: `pages` pages, each with a heading (the levels 1, 2, 3 in turn)
// under a table of contents of them all, and `links` hyperlinks (every fourth one to a web
// address, the others to the headings) and `comments` comments spread over the pages.
DocxFixture LargeDocument(int pages, int links, int comments);

} // namespace corvane::converters::testing
