#pragma once
// Lays a Word document out on pages: sections with their page sizes, margins, columns and page
// numbering; headers and footers per page (first page, even pages); paragraphs line by line
// with spacing, indents, lists, tabs and alignment; simple tables row by row (rows split across
// pages only when one is taller than a page); footnotes at the foot of the page of their
// reference, endnotes after the text; inline pictures at their size and shapes at their anchors.

#include <limits>
#include <map>
#include <optional>

#include "outside/office/word/layout/FontSource.h"
#include "outside/office/word/layout/LineBreaker.h"
#include "outside/office/word/layout/PageLayout.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

// Lays out `doc` (which may gain interned formats for list labels; nothing else changes).
DocumentLayout layoutDocument(WordDocument& doc);

class LayoutEngine {
public:
    explicit LayoutEngine(WordDocument& doc);
    DocumentLayout run();

private:
    // A shape anchored in a table cell, held until the cell's line is on a page: its anchor's
    // tops are relative to the cell, its x is where the row puts it.
    struct HeldShape {
        uint32_t shape;
        size_t line; // the cell line it goes with
        double anchorTop, anchorX, lineTop;
    };
    struct Cursor {
        uint32_t story = 0;
        bool main = false; // the body: breaks pages, reserves room for footnotes
        int32_t page = -1; // -1: a free flow with coordinates relative to its start
        double left = 0, width = 0;
        double y = 0;
        double bottom = std::numeric_limits<double>::infinity();
        bool atTop = true;
        double pendingSpace = 0;
        std::u16string previousStyle;
        std::vector<LineBox>* lines = nullptr;
        std::vector<Decoration>* decorations = nullptr;
        ListCounter* lists = nullptr;
        const DisplayContext* display = nullptr;
        std::vector<HeldShape>* heldShapes = nullptr; // a table cell's, placed with its lines
    };
    struct Exclusion {
        double left, top, right, bottom;
        bool topAndBottom;
    };

    void layoutBody();
    void newPage(size_t section, bool firstOfSection);
    void finishPage();
    void nextColumnOrPage(Cursor& c);
    // A new page for the body, the cursor (the body or a flow continuing it) moved onto it.
    void continueOnNewPage(Cursor& c, bool firstOfSection);
    void layoutHeadersAndFooters();
    double measureStory(uint32_t story, double width, const DisplayContext& display);

    void placeBlocks(Cursor& c, size_t firstParagraph, size_t lastParagraph);
    void placeParagraph(Cursor& c, size_t paragraph);
    size_t placeTable(Cursor& c, const Table& table);
    void placeStoryAt(uint32_t story, int32_t page, double left, double top, double width,
                      const DisplayContext& display);
    void emit(Cursor& c, LineBox line);
    // Places the shape now, or holds it for the row when `c` lays out a table cell.
    void anchorShape(const Cursor& c, uint32_t shapeIndex, size_t line, double anchorTop,
                     double anchorX, double lineTop);
    void placeShape(const Cursor& c, const Shape& shape, uint32_t shapeIndex, double anchorTop,
                    double anchorX, double lineTop);
    double noteHeight(uint32_t story);
    std::u16string noteNumber(uint32_t story, uint32_t pos) const;
    const DisplayContext& pageDisplay(int32_t page);

    WordDocument& doc_;
    FontSource fonts_;
    DocumentLayout layout_;
    DisplayContext bodyDisplay_;
    std::map<int32_t, DisplayContext> pageDisplays_;
    ListCounter mainLists_;

    // The body flow.
    Cursor body_;
    size_t section_ = 0;
    int columns_ = 1, column_ = 0;
    double columnGap_ = 0, columnTop_ = 0, bodyTop_ = 0, bodyBottom_ = 0, textLeft_ = 0,
           textWidth_ = 0;
    double notesReserved_ = 0;
    bool flowedOver_ = false; // the current page or column was started by text that did not fit
    std::vector<uint32_t> pageNotes_; // note stories waiting for the foot of this page
    std::vector<Exclusion> exclusions_;
    std::map<uint32_t, double> noteHeights_;
    std::map<uint32_t, std::pair<bool, uint32_t>> noteOfStory_; // story -> (endnote, index)
    std::vector<int> sectionPageCounts_;
    int nextNumber_ = 1;
};

} // namespace corvane::office::word
