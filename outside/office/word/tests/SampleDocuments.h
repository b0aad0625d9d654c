#pragma once
// Fixture documents the Word host's tests share: small, each showing the markup the host reads.

#include "outside/office/word/tests/DocxFixture.h"

namespace corvane::office::word::test {

// Two pages: a header and a footer with the page number, a table of contents with two linked
// entries (\o "1-2" \h, no page numbers), headings with bookmarks, an external and an internal
// link, a commented word, a tracked insertion, deletion and format change, a footnote, three
// legacy form fields, and forms protection.
DocxFixture sampleDocument();

// Paragraph markup: `text` in a run (with optional run and paragraph properties).
std::string paragraph(const std::string& text, const std::string& pPr = "",
                      const std::string& rPr = "");

} // namespace corvane::office::word::test
