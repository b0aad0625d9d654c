#pragma once
// Workbooks and presentations for the Excel and PowerPoint converters' tests and benchmark,
// written from markup in the test itself.

#include "outside/office/excel/tests/ExcelFixture.h"
#include "outside/office/testing/PackageBuilder.h"

namespace corvane::converters::testing {

using office::testing::PackageBuilder;
// A worksheet with a comment, links (one whose text runs on over empty cells), the seven kinds
// of form control, a header and footer and a row break, and a second sheet.
using office::excel::test::fixtureWorkbook;

// Three slides of 720 x 540 points. Slide 1: in one text box "See" links to slide 2 and
// " the results online" to https://example.com/results, then " today"; a footer. Slide 2:
// "Details", a comment by Ann Lee ("Check numbers"), "Back" linking to the previous slide.
// Slide 3: "Last" and an action button to the next slide (on the last slide: itself).
PackageBuilder LinkDeck();

// The benchmark's presentation: `slides` slides, each with a title, a link to the next slide
// and a web link.
PackageBuilder LargeDeck(int slides);

// The benchmark's workbook: `sheets` sheets of `rows` rows of text and numbers, each with a web
// link.
PackageBuilder LargeWorkbook(int sheets, int rows);

} // namespace corvane::converters::testing
