#pragma once
// Breaks one line of a paragraph: measures the characters from a position with the fonts of
// their formats, resolves tab stops (left, centre, right, decimal, with leaders), breaks after
// spaces and hyphens (inside a word only when one word does not fit), then aligns the line and
// stretches justified ones. Positions are points from the left edge of the text column.

#include <string>
#include <vector>

#include "outside/office/word/layout/FontSource.h"
#include "outside/office/word/layout/PageLayout.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// What the characters stand for that the story does not spell out.
struct DisplayContext {
    // Note reference marks: the text shown for the mark at a position (its number).
    std::function<std::u16string(uint32_t story, uint32_t pos)> noteNumber;
    // Page-number fields.
    int pageNumber = 1;
    int pageCount = 1;
    int sectionPages = 1;
    std::string pageNumberFormat = "decimal";
};

struct LineRequest {
    uint32_t story = 0;
    uint32_t start = 0;
    size_t paragraph = 0;   // index in the story
    double left = 0;        // where the line may start (the indent), from the column's left edge
    double right = 0;       // where it must end
    double firstX = 0;      // where the first character goes (first line: with its indent)
    double columnWidth = 0; // for tab stops past the right indent
    // A list label on the first line.
    std::u16string label;
    uint32_t labelFormat = 0;
    ListLevel::Suffix labelSuffix = ListLevel::Suffix::Tab;
};

struct BrokenLine {
    uint32_t end = 0;
    double ascent = 0, descent = 0, lineGap = 0;
    std::vector<float> x; // start..end inclusive
    std::vector<Piece> pieces;
    bool endsParagraph = false;
    bool hardBreak = false; // a line break or a page or column break ends it
    bool pageBreak = false;
    bool columnBreak = false;
};

class LineBreaker {
public:
    LineBreaker(const WordDocument& doc, FontSource& fonts, const DisplayContext& display)
        : doc_(doc), fonts_(fonts), display_(display) {}

    BrokenLine breakLine(const LineRequest& request) const;

private:
    const WordDocument& doc_;
    FontSource& fonts_;
    const DisplayContext& display_;
};

// The text a page-number field shows for `n` in a field or section format.
std::u16string formatPageNumber(int n, std::u16string_view fieldFormat, std::string_view sectionFormat);

} // namespace corvane::office::word
