#pragma once
// Whether a PDF gives back the words of a metafile's text records whole: the strings are taken
// from playback itself (each record's string, and whether its glyphs land on the page), the PDF's
// text from pdftotext.

#include <optional>
#include <string>
#include <vector>

#include "platform/emf/Metafile.h"

namespace pdf::test {

struct RecordText {
    std::u16string text;
    bool onPage = false; // some glyph of the string lies inside the page
};

// The strings of the records that draw text with characters (not glyph indices), in order.
std::vector<RecordText> recordTexts(const corvane::emf::Metafile& metafile);

// The text pdftotext reads from the file, one entry per page (its pages end in form feeds);
// `raw` keeps the order the content draws in. Nothing when pdftotext is not installed.
std::optional<std::vector<std::string>> pdfPageTexts(const std::string& path, bool raw);

struct WordCount {
    size_t found = 0;
    size_t total = 0;
};

// Counts the words of the strings drawn on the page that `text` holds as whole words. The first
// and last word of a string may be joined to a neighbouring string's (a word the metafile split
// over two records): those count when they are part of a word of `text`.
WordCount wholeWords(const std::vector<RecordText>& records, const std::string& text);

} // namespace pdf::test
