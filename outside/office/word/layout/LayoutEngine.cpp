/*
 * Lays a document out into pages of placed lines and decorations, all in points. run flows the
 * main story section by section through newPage, placeBlocks, placeParagraph and placeTable, adds
 * endnotes below the text, then draws headers and footers once every page exists. Each placement
 * goes through a Cursor: its story, its page (-1 for off-page measuring), its y and column, and
 * the lists that take its lines, decorations and held shapes. Page geometry, column state, waiting
 * footnotes and wrap exclusions are engine fields that newPage resets and finishPage consumes.
 */
#include "outside/office/word/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>

namespace corvane::office::word {
namespace {

// finishPage puts the footnote rule at the middle of this space, with half of it above the rule
// and half below.
constexpr double kNoteSeparatorSpace = 12; // the rule above footnotes and the gap around it
// Applied on every side of a wrapped shape, both when a line is narrowed beside the shape and when
// it is pushed below it.
constexpr double kShapeGap = 9;            // text keeps this far from a wrapped shape

// The height of a line and where its baseline falls, by the paragraph's line spacing.
std::pair<double, double> lineBox(const ParaFormat& pf, const BrokenLine& bl) {
    // Returns {height, baseline offset from the line top}. The natural height is never below 1
    // point, so a line with empty metrics still takes up room.
    const double natural = std::max(1.0, bl.ascent + bl.descent + bl.lineGap);
    double h = natural;
    switch (pf.lineRule) {
    case LineRule::Auto: h = natural * pf.line; break;
    case LineRule::Exact: h = pf.line; break;
    case LineRule::AtLeast: h = std::max(natural, pf.line); break;
    }
    h = std::max(h, 0.5);
    // Extra room goes above the text; a line too small for its text keeps the text's foot.
    const double baseline = h >= natural ? h - bl.descent - bl.lineGap : h - bl.descent;
    return {h, baseline};
}

} // namespace

DocumentLayout layoutDocument(WordDocument& doc) {
    // The engine exists only for this call; run moves its layout out.
    return LayoutEngine(doc).run();
}

LayoutEngine::LayoutEngine(WordDocument& doc)
    : doc_(doc), fonts_(doc.charFormats, &doc.fontFamilies), mainLists_(doc.numbering) {
    // Maps a note's own story to {is endnote, index} so noteNumber can label a note's text. A
    // story listed as both kinds ends up as the endnote, because endnotes are entered second.
    for (size_t i = 0; i < doc_.footnotes.size(); ++i)
        noteOfStory_[doc_.footnotes[i].story] = {false, static_cast<uint32_t>(i)};
    for (size_t i = 0; i < doc_.endnotes.size(); ++i)
        noteOfStory_[doc_.endnotes[i].story] = {true, static_cast<uint32_t>(i)};
    // The callback captures this, so the body display context and every copy of it (page contexts,
    // probes) are valid only while the engine lives.
    bodyDisplay_.noteNumber = [this](uint32_t story, uint32_t pos) { return noteNumber(story, pos); };
}

std::u16string LayoutEngine::noteNumber(uint32_t story, uint32_t pos) const {
    // Note numbers count from index + 1; endnotes use lower-case Roman numerals and footnotes
    // decimal.
    auto format = [](bool endnote, uint32_t index) {
        return ListCounter::formatNumber(static_cast<int>(index) + 1,
                                         endnote ? "lowerRoman" : "decimal");
    };
    // A reference at exactly this position in the story gives its note's number. Failing that,
    // text inside a note's own story gets that note's number, and anything else gets "*".
    if (story < doc_.stories.size()) {
        const Story& s = doc_.stories[story];
        for (const NoteReference& r : s.notes)
            if (r.position == pos) return format(r.endnote, r.note);
    }
    auto it = noteOfStory_.find(story);
    if (it != noteOfStory_.end()) return format(it->second.first, it->second.second);
    return u"*";
}

DocumentLayout LayoutEngine::run() {
    // The body must come first: header and footer page fields need the final page count and
    // per-section page counts, which exist only after every body page has been made.
    layoutBody();
    layoutHeadersAndFooters();
    layout_.index(doc_.stories.size());
    return std::move(layout_);
}

// ---------------------------------------------------------------------------------------------
// Pages and the body flow

void LayoutEngine::newPage(size_t section, bool firstOfSection) {
    // Before this page's state is reset, the footnotes gathered for the previous page are placed
    // at its foot.
    if (!layout_.pages.empty()) finishPage();
    const Section& s = doc_.sections[section];
    PageBox page;
    page.width = s.page.width;
    page.height = s.page.height;
    page.section = static_cast<int32_t>(section);
    // A section's explicit start number applies only on its first page; later pages keep counting.
    if (firstOfSection && s.pageNumberStart >= 0) nextNumber_ = s.pageNumberStart;
    page.number = nextNumber_++;
    const bool even = page.number % 2 == 0;
    // Chooses the header kind: a title-page section uses its first-page header on its first page,
    // even-numbered pages use the even header when the document has separate even and odd headers,
    // and all other pages use the primary one.
    HeaderKind kind = firstOfSection && s.titlePage ? kHeaderFirstPage
                      : doc_.settings.evenAndOddHeaders && even ? kHeaderEvenPages
                                                                : kHeaderPrimary;
    page.headerStory = doc_.headerStory(section, kind, false);
    page.footerStory = doc_.headerStory(section, kind, true);
    layout_.pages.push_back(page);
    if (sectionPageCounts_.size() <= section) sectionPageCounts_.resize(section + 1, 0);
    ++sectionPageCounts_[section];

    const PageSetup& p = s.page;
    textLeft_ = p.left + p.gutter;
    textWidth_ = std::max(36.0, p.width - p.left - p.right - p.gutter);
    DisplayContext probe = bodyDisplay_;
    probe.pageNumber = page.number;
    // Header and footer are measured off-page at the page's text width, with this page's number,
    // so the body can start below a tall header and stop above a tall footer.
    const double header = page.headerStory >= 0
                              ? measureStory(static_cast<uint32_t>(page.headerStory), textWidth_, probe)
                              : 0;
    const double footer = page.footerStory >= 0
                              ? measureStory(static_cast<uint32_t>(page.footerStory), textWidth_, probe)
                              : 0;
    // A negative top or bottom margin is exact: the header or footer never moves the text.
    bodyTop_ = p.top < 0 ? -p.top : std::max(p.top, p.header + header);
    // On a 792-point page with bottom 72, footer distance 36 and a 20-point footer, the body ends
    // at min(720, 736) = 720.
    bodyBottom_ = p.bottom < 0 ? p.height + p.bottom
                               : std::min(p.height - p.bottom, p.height - p.footer - footer);
    // The body is never less than 36 points tall, even if that runs it into the footer.
    if (bodyBottom_ - bodyTop_ < 36) bodyBottom_ = bodyTop_ + 36;

    columns_ = std::max(1, s.columns);
    columnGap_ = s.columnSpace;
    column_ = 0;
    columnTop_ = bodyTop_;
    notesReserved_ = 0;
    pageNotes_.clear();
    exclusions_.clear();

    body_.page = static_cast<int32_t>(layout_.pages.size() - 1);
    // A 468-point text width with a 36-point gap in two columns gives (468 - 36) / 2 = 216 per
    // column. Columns narrower than 36 points fall back to a single full-width column.
    body_.width = (textWidth_ - columnGap_ * (columns_ - 1)) / columns_;
    if (body_.width < 36) {
        columns_ = 1;
        body_.width = textWidth_;
    }
    body_.left = textLeft_;
    body_.y = bodyTop_;
    body_.bottom = bodyBottom_;
    body_.atTop = true;
    body_.pendingSpace = 0;
    body_.decorations = &layout_.pages.back().decorations;
}

void LayoutEngine::continueOnNewPage(Cursor& c, bool firstOfSection) {
    newPage(section_, firstOfSection);
    // newPage has already reset body_; any other cursor (an endnote's copy) takes the new page's
    // geometry from it.
    if (&c == &body_) return;
    c.page = body_.page;
    c.left = body_.left;
    c.width = body_.width;
    c.y = body_.y;
    c.bottom = body_.bottom;
    c.atTop = true;
    c.pendingSpace = 0;
    c.decorations = body_.decorations;
}

void LayoutEngine::finishPage() {
    // Only a page with footnotes gets a rule and notes.
    if (layout_.pages.empty() || pageNotes_.empty()) return;
    const int32_t page = static_cast<int32_t>(layout_.pages.size() - 1);
    // The notes fill the strip reserved above bodyBottom_: with bodyBottom_ 720 and 52 reserved
    // (12 separator + 40 of notes), the rule sits at 674 and the notes start at 680.
    double y = bodyBottom_ - notesReserved_ + kNoteSeparatorSpace / 2;
    Decoration rule;
    rule.kind = Decoration::Kind::Line;
    rule.x0 = static_cast<float>(textLeft_);
    rule.x1 = static_cast<float>(textLeft_ + 144);
    rule.y0 = rule.y1 = static_cast<float>(y);
    rule.width = 0.5f;
    layout_.pages[page].decorations.push_back(rule);
    y += kNoteSeparatorSpace / 2;
    // Notes go down in the order their references were placed, each advanced by its cached height,
    // so the stack matches what placeParagraph reserved.
    for (uint32_t story : pageNotes_) {
        placeStoryAt(story, page, textLeft_, y, textWidth_, pageDisplay(page));
        y += noteHeight(story);
    }
    pageNotes_.clear();
}

void LayoutEngine::nextColumnOrPage(Cursor& c) {
    // Marks the move as overflow so the next paragraph at the top drops its space before. Explicit
    // page and column breaks clear the flag right after calling this.
    flowedOver_ = true;
    if (column_ + 1 < columns_) {
        ++column_;
        // Column k starts k column widths plus gaps from the text left: column 1 of 216-point
        // columns with a 36-point gap starts at textLeft_ + 252.
        c.left = textLeft_ + column_ * (c.width + columnGap_);
        c.y = columnTop_;
        c.atTop = true;
        c.pendingSpace = 0;
        return;
    }
    continueOnNewPage(c, false);
}

const DisplayContext& LayoutEngine::pageDisplay(int32_t page) {
    // Contexts are cached per page. During body layout a context sees only the pages made so far,
    // so layoutHeadersAndFooters clears the cache to rebuild them with final counts.
    auto it = pageDisplays_.find(page);
    if (it != pageDisplays_.end()) return it->second;
    DisplayContext d = bodyDisplay_;
    if (page >= 0 && static_cast<size_t>(page) < layout_.pages.size()) {
        const PageBox& p = layout_.pages[static_cast<size_t>(page)];
        d.pageNumber = p.number;
        d.pageCount = static_cast<int>(layout_.pages.size());
        size_t sec = static_cast<size_t>(p.section);
        // A section without a recorded page count reports one page.
        d.sectionPages = sec < sectionPageCounts_.size() ? sectionPageCounts_[sec] : 1;
        d.pageNumberFormat = doc_.sections[sec].pageNumberFormat;
    }
    return pageDisplays_.emplace(page, std::move(d)).first->second;
}

void LayoutEngine::layoutBody() {
    // A document without sections gets one default section, and the last section is stretched to
    // cover the whole main story so no paragraph is left unplaced.
    if (doc_.sections.empty()) doc_.sections.push_back(Section{});
    doc_.sections.back().end = std::max(doc_.sections.back().end, doc_.main().paragraphs.back().end);
    body_.story = 0;
    body_.main = true;
    body_.lines = &layout_.lines;
    body_.lists = &mainLists_;
    body_.display = &bodyDisplay_;
    const Story& main = doc_.main();
    size_t first = 0;
    for (size_t s = 0; s < doc_.sections.size(); ++s) {
        const Section& sec = doc_.sections[s];
        section_ = s;
        if (s == 0) {
            newPage(0, true);
            flowedOver_ = false;
        } else {
            const Section& prev = doc_.sections[s - 1];
            const bool samePage = sec.page.width == prev.page.width &&
                                  sec.page.height == prev.page.height;
            // A continuous section on a page of the same size goes on below the existing text; any
            // other start, or a page-size change, opens a new page.
            if (sec.start == SectionStart::Continuous && samePage && !layout_.pages.empty()) {
                // The new section goes on below; its columns start there.
                columns_ = std::max(1, sec.columns);
                columnGap_ = sec.columnSpace;
                column_ = 0;
                // The new columns start below the lowest main-story line on the page, whichever
                // column it is in, so new text never overlaps text placed earlier.
                double lowest = body_.y;
                for (uint32_t li : layout_.pages.back().lines)
                    if (layout_.lines[li].story == 0)
                        lowest = std::max<double>(lowest, layout_.lines[li].top + layout_.lines[li].height);
                columnTop_ = lowest;
                body_.y = lowest;
                body_.width = (textWidth_ - columnGap_ * (columns_ - 1)) / columns_;
                if (body_.width < 36) {
                    columns_ = 1;
                    body_.width = textWidth_;
                }
                body_.left = textLeft_;
            } else {
                newPage(s, true);
                flowedOver_ = false;
                // If the page just opened has the wrong parity, one more page is opened: a section
                // wanting an odd page that opens on page 4 starts on page 5.
                const bool wantOdd = sec.start == SectionStart::OddPage;
                const bool wantEven = sec.start == SectionStart::EvenPage;
                if ((wantOdd && layout_.pages.back().number % 2 == 0) ||
                    (wantEven && layout_.pages.back().number % 2 == 1))
                    newPage(s, false); // the left-over page stays blank
            }
        }
        // The section's paragraphs run from where the previous section stopped to the paragraph
        // holding its end. The last section always runs to the final paragraph, and a section
        // whose end lies before `first` places nothing.
        size_t last = main.paragraphAt(sec.end);
        if (s + 1 == doc_.sections.size()) last = main.paragraphs.size() - 1;
        if (first <= last) placeBlocks(body_, first, last);
        first = last + 1;
    }
    // Endnotes follow the text.
    if (!doc_.endnotes.empty()) {
        // Endnotes start 12 points below the text, after any pending space, with a 144-point rule
        // 6 points above them.
        body_.y += body_.pendingSpace + 12;
        body_.pendingSpace = 0;
        Decoration rule;
        rule.kind = Decoration::Kind::Line;
        rule.x0 = static_cast<float>(body_.left);
        rule.x1 = static_cast<float>(body_.left + 144);
        rule.y0 = rule.y1 = static_cast<float>(body_.y - 6);
        rule.width = 0.5f;
        layout_.pages.back().decorations.push_back(rule);
        for (const Note& n : doc_.endnotes) {
            // Each endnote flows like body text from a copy of body_ (so it can cross pages) with
            // its own list counter; the copy's position is then written back so the next note
            // follows it.
            Cursor c = body_;
            c.story = n.story;
            ListCounter lists(doc_.numbering);
            c.lists = &lists;
            const Story& s = doc_.stories[n.story];
            placeBlocks(c, 0, s.paragraphs.size() - 1);
            body_.page = c.page;
            body_.y = c.y;
            body_.left = c.left;
            body_.atTop = c.atTop;
            body_.pendingSpace = c.pendingSpace;
        }
    }
    finishPage();
}

// ---------------------------------------------------------------------------------------------
// Blocks

void LayoutEngine::placeBlocks(Cursor& c, size_t firstParagraph, size_t lastParagraph) {
    // Goes paragraph by paragraph from the first index to the last. A paragraph whose mark is not
    // an ordinary paragraph mark and where a table starts hands the table's whole range to
    // placeTable, which returns the index after the table.
    const Story& s = doc_.stories[c.story];
    size_t p = firstParagraph;
    // Stops at the story's end even if the requested last index lies past it.
    while (p <= lastParagraph && p < s.paragraphs.size()) {
        const uint32_t start = s.paragraphStart(p);
        const Table* table = nullptr;
        if (s.paragraphs[p].kind != MarkKind::Paragraph)
            for (const Table& t : s.tables)
                if (t.range.start == start) {
                    table = &t;
                    break;
                }
        if (table) {
            p = placeTable(c, *table);
            continue;
        }
        placeParagraph(c, p);
        ++p;
    }
}

void LayoutEngine::emit(Cursor& c, LineBox line) {
    line.story = c.story;
    line.page = c.page;
    // Main-story lines are numbered per page: the new line takes one more than the last main-story
    // line already on its page, so the first gets 1 and lines of other stories on the page are
    // skipped.
    if (c.main && c.page >= 0 && line.story == 0) {
        uint16_t n = 0;
        for (auto it = layout_.pages[c.page].lines.rbegin(); it != layout_.pages[c.page].lines.rend();
             ++it)
            if (layout_.lines[*it].story == 0) {
                n = layout_.lines[*it].lineOnPage;
                break;
            }
        line.lineOnPage = static_cast<uint16_t>(n + 1);
    }
    c.lines->push_back(std::move(line));
    // Only lines added to the document's own list are indexed on their page; lines laid out
    // off-page for measuring or for table cells stay in their own lists.
    if (c.lines == &layout_.lines && c.page >= 0)
        layout_.pages[static_cast<size_t>(c.page)].lines.push_back(
            static_cast<uint32_t>(layout_.lines.size() - 1));
}

void LayoutEngine::placeParagraph(Cursor& c, size_t paragraph) {
    const Story& s = doc_.stories[c.story];
    const Paragraph& para = s.paragraphs[paragraph];
    const ParaFormat& pf = doc_.paraFormats[para.format];
    const uint32_t start = s.paragraphStart(paragraph);
    const uint32_t paraEnd = para.end;

    // A page break before the paragraph is ignored at the top of a page or column, so no blank
    // page is made; flowedOver_ is cleared so the paragraph keeps its space before.
    if (c.main && pf.pageBreakBefore && !c.atTop) {
        nextColumnOrPage(c);
        flowedOver_ = false;
    }
    // With contextual spacing, a paragraph of the same style as the one before drops both its own
    // space before and the previous paragraph's pending space after.
    const bool sameStyle = pf.contextualSpacing && c.previousStyle == pf.style;
    double before = sameStyle ? 0 : pf.spaceBefore;
    double pending = sameStyle ? 0 : c.pendingSpace;
    // A page the text flowed onto drops the space above its first paragraph; one a break
    // started keeps it.
    if (c.atTop && c.main && flowedOver_) before = pending = 0;
    // Shapes anchored to a paragraph are placed from its top, above its space.
    const double paragraphTop = c.y + pending;
    c.y += pending + before;
    c.pendingSpace = 0;

    // Shapes anchored here (other than to a line) are placed with the paragraph.
    if (c.page >= 0 || c.heldShapes)
        for (const ShapeAnchor& a : s.shapes)
            if (a.position >= start && a.position <= paraEnd && a.shape < doc_.shapes.size() &&
                doc_.shapes[a.shape].verticalFrom != RelativeTo::Line)
                anchorShape(c, a.shape, c.lines->size(), paragraphTop, c.left, paragraphTop);

    // The list label.
    std::u16string label;
    // The label starts from the character format of the paragraph mark.
    uint32_t labelFormat = s.formats[paraEnd];
    ListLevel::Suffix suffix = ListLevel::Suffix::Tab;
    if (pf.numId != 0 && c.lists) {
        if (const ListLevel* lvl = doc_.numbering.level(pf.numId, pf.level)) {
            // Advances the cursor's list counter, so the label is counted once per placement;
            // measuring and note layouts have their own counters and do not move the body's
            // numbering.
            label = c.lists->next(pf.numId, pf.level);
            suffix = lvl->suffix;
            if (lvl->rPr) {
                CharFormat lf = doc_.charFormats[labelFormat];
                const std::u16string font = lf.font;
                // The level's run properties are applied on top of the mark's format, and the
                // result is interned so the font cache can find it by index.
                doc_.styles.applyRun(lf, *lvl->rPr);
                // Symbol-font bullets were mapped to ordinary characters: keep a text face.
                if (lf.font == u"Symbol" || lf.font == u"Wingdings" || lf.font.empty())
                    lf.font = font;
                // A list label is never underlined, whatever its format says.
                lf.underline = kUnderlineNone;
                labelFormat = doc_.charFormats.intern(lf);
            }
        }
    }

    LineBreaker breaker(doc_, fonts_, *c.display);
    uint32_t pos = start;
    bool first = true;
    // Counts how many times this line has been sent to a new column or page; after three moves it
    // is placed where it is, so a line that fits nowhere cannot loop.
    int guard = 0;
    while (pos <= paraEnd) {
        double left = pf.indentLeft;
        double right = c.width - pf.indentRight;
        // Wrapped shapes on this page narrow the lines beside them; where no room is left beside
        // one, the text goes on below it.
        if (c.main && !exclusions_.empty()) {
            // Several passes are needed because dropping below one shape can bring the line beside
            // another.
            for (int pass = 0; pass < 4; ++pass) {
                bool moved = false;
                // Each shape is tested against a 12-point band from the current y.
                const double probeBottom = c.y + 12;
                for (const Exclusion& e : exclusions_) {
                    if (e.bottom <= c.y || e.top >= probeBottom) continue;
                    if (e.right <= c.left || e.left >= c.left + c.width) continue;
                    // Room is worked out in column coordinates: column left 72, shape 200 to 300,
                    // indents 0 and right edge 468 give roomLeft 119 and roomRight 231, so the
                    // text moves right with left = 237.
                    const double roomLeft = e.left - kShapeGap - c.left - left;
                    const double roomRight = right - (e.right + kShapeGap - c.left);
                    // A top-and-bottom shape, or one leaving less than 36 points on both sides,
                    // pushes the line to 9 points below it.
                    if (e.topAndBottom || std::max(roomLeft, roomRight) < 36) {
                        c.y = e.bottom + kShapeGap;
                        moved = true;
                    } else if (roomLeft >= roomRight) {
                        right = e.left - kShapeGap - c.left;
                    } else {
                        left = e.right + kShapeGap - c.left;
                    }
                }
                if (!moved) break;
            }
        }
        // A line is never narrower than 6 points.
        if (right - left < 6) right = left + 6;
        LineRequest rq;
        rq.story = c.story;
        rq.start = pos;
        rq.paragraph = paragraph;
        rq.left = left;
        rq.right = right;
        // Only the first line uses the first-line indent; a negative value hangs it left of the
        // paragraph indent.
        rq.firstX = first ? std::max(left + pf.firstLine, -pf.indentLeft) : left;
        if (first && !label.empty()) {
            rq.label = label;
            rq.labelFormat = labelFormat;
            rq.labelSuffix = suffix;
        }
        rq.columnWidth = c.width;
        BrokenLine bl = breaker.breakLine(rq);
        auto [height, baseline] = lineBox(pf, bl);

        // Footnotes referenced on this line need room at the foot of the same page.
        double notesNeeded = 0;
        std::vector<uint32_t> notes;
        if (c.main && c.story == 0)
            for (const NoteReference& r : s.notes)
                if (!r.endnote && r.position >= pos && r.position < bl.end &&
                    r.note < doc_.footnotes.size()) {
                    // A footnote needs room if its reference falls on this line of the main body;
                    // its height comes from the noteHeight cache.
                    notes.push_back(doc_.footnotes[r.note].story);
                    notesNeeded += noteHeight(doc_.footnotes[r.note].story);
                }
        // The first footnote on a page also needs room for the separator.
        if (!notes.empty() && pageNotes_.empty()) notesNeeded += kNoteSeparatorSpace;

        // A line that would run into the footnote area moves to the next column or page. A line at
        // the top of a column is always placed, and the 0.01 allows for rounding.
        if (c.main && !c.atTop && c.y + height > c.bottom - notesNeeded + 0.01 && ++guard < 4) {
            nextColumnOrPage(c);
            continue;
        }
        guard = 0;
        LineBox line;
        line.start = pos;
        line.end = bl.end;
        line.top = static_cast<float>(c.y);
        line.height = static_cast<float>(height);
        line.baseline = static_cast<float>(c.y + baseline);
        // The breaker's positions are relative to the column; adding c.left makes them page
        // coordinates.
        line.x = std::move(bl.x);
        for (float& x : line.x)
            x += static_cast<float>(c.left);
        line.pieces = std::move(bl.pieces);
        for (Piece& p : line.pieces)
            p.x += static_cast<float>(c.left);
        // Paragraph shading and borders, line by line.
        if (pf.shading != kAutoColor) {
            Decoration fill;
            fill.kind = Decoration::Kind::Fill;
            fill.x0 = static_cast<float>(c.left + pf.indentLeft);
            fill.x1 = static_cast<float>(c.left + c.width - pf.indentRight);
            fill.y0 = line.top;
            fill.y1 = line.top + line.height;
            fill.color = pf.shading;
            fill.behindText = true;
            c.decorations->push_back(fill);
        }
        auto paragraphRule = [&](const BorderLine& b, float y) {
            Decoration rule;
            rule.kind = Decoration::Kind::Line;
            rule.x0 = static_cast<float>(c.left + pf.indentLeft);
            rule.x1 = static_cast<float>(c.left + c.width - pf.indentRight);
            rule.y0 = rule.y1 = y;
            rule.width = static_cast<float>(b.width);
            rule.color = b.color == kAutoColor ? 0 : b.color;
            c.decorations->push_back(rule);
        };
        // The top border goes 1 point above the first line and the bottom border 1 point below the
        // line that ends the paragraph.
        if (first && pf.top.width > 0) paragraphRule(pf.top, line.top - 1.0f);
        if (bl.endsParagraph && pf.bottom.width > 0)
            paragraphRule(pf.bottom, line.top + line.height + 1.0f);
        const double lineTop = c.y;
        emit(c, std::move(line));
        c.y += height;
        c.atTop = false;
        // Once the line is placed its footnotes are committed: the reserve grows and the cursor's
        // bottom moves up so later lines stop above the notes.
        if (!notes.empty()) {
            if (pageNotes_.empty()) notesReserved_ += kNoteSeparatorSpace;
            for (uint32_t n : notes) {
                pageNotes_.push_back(n);
                notesReserved_ += noteHeight(n);
            }
            c.bottom = bodyBottom_ - notesReserved_;
        }
        // Shapes anchored to this line.
        if (c.page >= 0 || c.heldShapes)
            for (const ShapeAnchor& a : s.shapes)
                if (a.position >= pos && a.position < bl.end && a.shape < doc_.shapes.size() &&
                    doc_.shapes[a.shape].verticalFrom == RelativeTo::Line) {
                    // The shape's x comes from the anchor character's position on the placed line,
                    // clamped to the last position.
                    const LineBox& placed = c.lines->back();
                    const float ax = placed.x[std::min<size_t>(a.position - pos, placed.x.size() - 1)];
                    anchorShape(c, a.shape, c.lines->size() - 1, paragraphTop, ax, lineTop);
                }
        pos = bl.end;
        first = false;
        // A page break inside the paragraph opens a new page and a column break the next column.
        // Both clear flowedOver_ so the text after keeps its space before.
        if (c.main && bl.pageBreak && pos <= paraEnd + 1) {
            continueOnNewPage(c, false);
            flowedOver_ = false;
        } else if (c.main && bl.columnBreak) {
            nextColumnOrPage(c);
            flowedOver_ = false;
        }
    }
    // Space after is not applied here; it waits in the cursor and is added to the next paragraph's
    // top or dropped by contextual spacing.
    c.pendingSpace = pf.spaceAfter;
    c.previousStyle = pf.style;
}

// ---------------------------------------------------------------------------------------------
// Tables

size_t LayoutEngine::placeTable(Cursor& c, const Table& t) {
    // Places one table row by row and returns the index of the paragraph after the table. Each
    // cell is laid out off-page first, the row height taken from the tallest, then the row is
    // placed, cut into slices across pages if it is taller than the room left.
    const Story& s = doc_.stories[c.story];
    c.y += c.pendingSpace;
    c.pendingSpace = 0;

    // Column edges from the grid, or from the first row's cells, or shared equally.
    std::vector<double> cols = t.grid;
    // If the grid is empty or about zero wide, the first row's cells are used, each split over the
    // columns it spans: cells of 100 over two columns and 200 over one give 50, 50, 200. If that
    // also sums to about zero, the columns share the width equally.
    double total = 0;
    for (double w : cols)
        total += w;
    if (total <= 1 && !t.rows.empty()) {
        cols.clear();
        for (const TableCell& cell : t.rows[0].cells)
            for (int k = 0; k < cell.gridSpan; ++k)
                cols.push_back(cell.width > 0 ? cell.width / cell.gridSpan : 0);
        total = 0;
        for (double w : cols)
            total += w;
        if (total <= 1) {
            for (double& w : cols)
                w = c.width / static_cast<double>(cols.size());
            total = c.width;
        }
    }
    if (cols.empty()) {
        cols.push_back(c.width);
        total = c.width;
    }
    double tableLeft = c.left + t.indent;
    // Centred and right-aligned tables ignore the indent.
    if (t.align == Table::Align::Center) tableLeft = c.left + (c.width - total) / 2;
    if (t.align == Table::Align::Right) tableLeft = c.left + c.width - total;
    std::vector<double> edge{tableLeft};
    for (double w : cols)
        edge.push_back(edge.back() + w);

    // An automatic border colour is drawn as 0.
    const uint32_t borderColor = t.borderColor == kAutoColor ? 0 : t.borderColor;
    auto rule = [&](std::vector<Decoration>& out, double x0, double y0, double x1, double y1,
                    double width) {
        if (width <= 0) return;
        Decoration d;
        d.kind = Decoration::Kind::Line;
        d.x0 = static_cast<float>(x0);
        d.y0 = static_cast<float>(y0);
        d.x1 = static_cast<float>(x1);
        d.y1 = static_cast<float>(y1);
        d.width = static_cast<float>(width);
        d.color = borderColor;
        out.push_back(d);
    };

    for (size_t r = 0; r < t.rows.size(); ++r) {
        const TableRow& row = t.rows[r];
        // A cell's lines, decorations and shapes are first made at y 0 in the cell's own lists,
        // then shifted to the row's place on the page.
        struct CellBox {
            double x0, x1;
            std::vector<LineBox> lines;
            std::vector<Decoration> decorations;
            std::vector<HeldShape> shapes;
            double left = 0, width = 0; // the cell's text area
            double height = 0;
            const TableCell* cell;
        };
        std::vector<CellBox> boxes;
        // Cells start after the row's skipped grid columns.
        size_t gridAt = static_cast<size_t>(row.gridBefore);
        double rowHeight = 0;
        for (const TableCell& cell : row.cells) {
            CellBox box;
            box.cell = &cell;
            // Edges are clamped to the grid; a cell past the last edge is as wide as its own
            // width, at least 18 points.
            const size_t from = std::min(gridAt, edge.size() - 1);
            const size_t to = std::min(gridAt + static_cast<size_t>(cell.gridSpan), edge.size() - 1);
            box.x0 = edge[from];
            box.x1 = to > from ? edge[to] : box.x0 + std::max(cell.width, 18.0);
            gridAt += static_cast<size_t>(cell.gridSpan);
            Cursor inner;
            inner.story = c.story;
            inner.page = -1;
            inner.left = box.x0 + t.cellMarginLeft;
            inner.width = std::max(6.0, box.x1 - box.x0 - t.cellMarginLeft - t.cellMarginRight);
            inner.y = 0;
            inner.lines = &box.lines;
            inner.decorations = &box.decorations;
            inner.lists = c.lists;
            inner.display = c.display;
            inner.heldShapes = &box.shapes;
            box.left = inner.left;
            box.width = inner.width;
            const size_t p0 = s.paragraphAt(cell.range.start);
            // The cell's paragraphs run from the one holding its start to the one holding the
            // character before its end.
            const size_t p1 = s.paragraphAt(cell.range.end > 0 ? cell.range.end - 1 : 0);
            for (size_t p = p0; p <= p1 && p < s.paragraphs.size(); ++p)
                placeParagraph(inner, p);
            // Content height plus the top and bottom cell margins; pending space after the cell's
            // last paragraph counts too.
            box.height = inner.y + inner.pendingSpace + t.cellMarginTop + t.cellMarginBottom;
            // A cell continuing a vertical merge does not size the row.
            if (cell.verticalMerge != TableCell::Merge::Continue)
                rowHeight = std::max(rowHeight, box.height);
            boxes.push_back(std::move(box));
        }
        // An exact height replaces the content height; otherwise the row is at least as tall as
        // its set height and at least 1 point.
        if (row.exactHeight && row.height > 0)
            rowHeight = row.height;
        else
            rowHeight = std::max(rowHeight, std::max(row.height, 1.0));
        const double rowRight = boxes.empty() ? tableLeft : boxes.back().x1;

        // The row goes where it fits; a row taller than a page is cut between lines.
        if (c.main && !c.atTop && c.y + rowHeight > c.bottom + 0.01) nextColumnOrPage(c);
        // A row that does not fit goes to the next column or page unless it is already at the top.
        double sliceOffset = 0; // how much of the row earlier pages took
        bool firstSlice = true;
        while (true) {
            // Off the main flow the room is the whole row, so such rows are never cut.
            const double room = c.main ? c.bottom - c.y : rowHeight;
            const bool fits = rowHeight - sliceOffset <= room + 0.01;
            // A cut slice is at least 12 points so each pass makes progress.
            const double sliceHeight = fits ? rowHeight - sliceOffset : std::max(room, 12.0);
            double nextOffset = rowHeight;
            for (CellBox& box : boxes) {
                double valign = 0;
                // Vertical alignment applies only to a row placed whole: a 40-point cell in a
                // 60-point row moves down 10 when centred and 20 when bottom-aligned.
                if (fits && firstSlice && box.cell->verticalAlign != TableCell::VAlign::Top) {
                    const double slack = rowHeight - box.height;
                    valign = box.cell->verticalAlign == TableCell::VAlign::Center ? slack / 2 : slack;
                }
                // Shading first, so text and rules draw over it.
                if (box.cell->shading != kAutoColor) {
                    Decoration fill;
                    fill.kind = Decoration::Kind::Fill;
                    fill.x0 = static_cast<float>(box.x0);
                    fill.x1 = static_cast<float>(box.x1);
                    fill.y0 = static_cast<float>(c.y);
                    fill.y1 = static_cast<float>(c.y + sliceHeight);
                    fill.color = box.cell->shading;
                    fill.behindText = true;
                    c.decorations->push_back(fill);
                }
                // Shifts a cell's lines from cell coordinates to the page; subtracting sliceOffset
                // brings lines from later in the row up to the top of this slice.
                const float dy = static_cast<float>(c.y + valign + t.cellMarginTop - sliceOffset);
                // The cell's shapes go on the page of their line, as a flow beside the body's:
                // they do not push the body's text aside.
                Cursor shapes = c;
                shapes.main = false;
                shapes.left = box.left;
                shapes.width = box.width;
                shapes.heldShapes = nullptr;
                for (size_t li = 0; li < box.lines.size(); ++li) {
                    LineBox& l = box.lines[li];
                    // Page -2 marks a cell line already emitted on an earlier slice.
                    if (l.page == -2) continue; // placed on an earlier page
                    const double relTop = l.top + t.cellMarginTop;
                    // A line crossing the slice bottom is held for the next slice, unless it
                    // starts at the top of this slice, so a line taller than the room is still
                    // placed. The next slice starts at the topmost held line.
                    if (!fits && relTop + l.height - sliceOffset > sliceHeight + 0.01 &&
                        relTop - sliceOffset > 0.01) {
                        nextOffset = std::min(nextOffset, relTop);
                        continue;
                    }
                    LineBox placed = l;
                    placed.top += dy;
                    placed.baseline += dy;
                    emit(c, std::move(placed));
                    l.page = -2;
                    for (const HeldShape& h : box.shapes)
                        if (h.line == li)
                            anchorShape(shapes, h.shape, 0, h.anchorTop + dy, h.anchorX,
                                        h.lineTop + dy);
                }
                // Cell decorations (paragraph shading and borders) are placed once, with the first
                // slice's shift.
                if (firstSlice)
                    for (const Decoration& d : box.decorations) {
                        Decoration placed = d;
                        placed.y0 += dy;
                        placed.y1 += dy;
                        c.decorations->push_back(placed);
                    }
            }
            // Rules around the cells of this slice.
            const double top = c.y, bottom = c.y + sliceHeight;
            const bool firstRow = r == 0, lastRow = r + 1 == t.rows.size();
            if (!boxes.empty()) {
                const bool continued = !firstSlice;
                // The top rule uses the table's top border on the first row and on each continued
                // slice, otherwise the inside horizontal border.
                double topWidth = firstRow || continued ? t.borderTop : t.borderInsideH;
                for (const CellBox& box : boxes) {
                    // A continued merge cell has no top rule, except at the top of a continued
                    // slice.
                    if (box.cell->verticalMerge != TableCell::Merge::Continue || continued)
                        rule(*c.decorations, box.x0, top, box.x1, top, topWidth);
                }
                // A bottom rule is drawn on the last row, and on a slice cut before the row ends.
                if (lastRow || !fits) rule(*c.decorations, boxes.front().x0, bottom, rowRight, bottom,
                                           lastRow ? t.borderBottom : t.borderInsideH);
                for (size_t k = 0; k < boxes.size(); ++k) {
                    rule(*c.decorations, boxes[k].x0, top, boxes[k].x0, bottom,
                         k == 0 ? t.borderLeft : t.borderInsideV);
                }
                rule(*c.decorations, rowRight, top, rowRight, bottom, t.borderRight);
            }
            // A slice that holds the rest of the row ends it.
            if (fits || !c.main) {
                c.y += sliceHeight;
                break;
            }
            // The next slice starts at the first held line, at least 1 point further on, so the
            // loop always advances; once the whole row is used, it stops.
            sliceOffset = std::max(sliceOffset + 1, nextOffset);
            firstSlice = false;
            nextColumnOrPage(c);
            if (sliceOffset >= rowHeight) break;
        }
        // The end-of-row mark sits at the row's right edge.
        LineBox mark;
        // The end-of-row mark is a zero-width line on the row's last character at its right edge,
        // up to 12 points tall and ending at the bottom of the row.
        mark.start = row.range.end - 1;
        mark.end = row.range.end;
        mark.top = static_cast<float>(c.y - std::min(rowHeight, 12.0));
        mark.height = static_cast<float>(std::min(rowHeight, 12.0));
        mark.baseline = mark.top + mark.height;
        mark.x = {static_cast<float>(rowRight), static_cast<float>(rowRight)};
        emit(c, std::move(mark));
        c.atTop = false;
    }
    // Contextual spacing never joins a paragraph after the table to one before it.
    c.previousStyle.clear();
    return s.paragraphAt(t.range.end > 0 ? t.range.end - 1 : 0) + 1;
}

// ---------------------------------------------------------------------------------------------
// Stories in boxes: headers, footers, notes, text boxes

double LayoutEngine::measureStory(uint32_t story, double width, const DisplayContext& display) {
    // Lays a story out off-page from y 0 at the given width, with its own list counter, and
    // returns its height including the trailing space after.
    std::vector<LineBox> lines;
    std::vector<Decoration> decorations;
    Cursor c;
    c.story = story;
    c.page = -1;
    c.width = width;
    c.lines = &lines;
    c.decorations = &decorations;
    ListCounter lists(doc_.numbering);
    c.lists = &lists;
    c.display = &display;
    const Story& s = doc_.stories[story];
    placeBlocks(c, 0, s.paragraphs.size() - 1);
    return c.y + c.pendingSpace;
}

// A note's height is measured once, at the text width current when first asked, and reused on
// every later page.
double LayoutEngine::noteHeight(uint32_t story) {
    auto it = noteHeights_.find(story);
    if (it != noteHeights_.end()) return it->second;
    const double h = measureStory(story, textWidth_, bodyDisplay_);
    noteHeights_[story] = h;
    return h;
}

// Places a whole story on a page from the given top, adding its lines to the document's list and
// its decorations to that page, with its own list counter.
void LayoutEngine::placeStoryAt(uint32_t story, int32_t page, double left, double top,
                                double width, const DisplayContext& display) {
    Cursor c;
    c.story = story;
    c.page = page;
    c.left = left;
    c.width = width;
    c.y = top;
    c.lines = &layout_.lines;
    c.decorations = &layout_.pages[static_cast<size_t>(page)].decorations;
    ListCounter lists(doc_.numbering);
    c.lists = &lists;
    c.display = &display;
    const Story& s = doc_.stories[story];
    placeBlocks(c, 0, s.paragraphs.size() - 1);
}

// pageDisplays_ is cleared so each page's context is rebuilt with final page and section counts. A
// header starts at the header distance from the top; a footer is measured and placed so it ends at
// the footer distance: a 20-point footer on a 792-point page with 36 starts at 736.
void LayoutEngine::layoutHeadersAndFooters() {
    pageDisplays_.clear();
    for (size_t i = 0; i < layout_.pages.size(); ++i) {
        const PageBox page = layout_.pages[i];
        const PageSetup& p = doc_.sections[static_cast<size_t>(page.section)].page;
        const double left = p.left + p.gutter;
        const double width = std::max(36.0, p.width - p.left - p.right - p.gutter);
        const DisplayContext& display = pageDisplay(static_cast<int32_t>(i));
        if (page.headerStory >= 0)
            placeStoryAt(static_cast<uint32_t>(page.headerStory), static_cast<int32_t>(i), left,
                         p.header, width, display);
        if (page.footerStory >= 0) {
            const double h = measureStory(static_cast<uint32_t>(page.footerStory), width, display);
            placeStoryAt(static_cast<uint32_t>(page.footerStory), static_cast<int32_t>(i), left,
                         p.height - p.footer - h, width, display);
        }
    }
}

void LayoutEngine::anchorShape(const Cursor& c, uint32_t shapeIndex, size_t line,
                               double anchorTop, double anchorX, double lineTop) {
    // Cell layout has no page yet, so its shapes are held with their line and anchor points and
    // placed when the cell's lines are.
    if (c.heldShapes) {
        c.heldShapes->push_back({shapeIndex, line, anchorTop, anchorX, lineTop});
        return;
    }
    placeShape(c, doc_.shapes[shapeIndex], shapeIndex, anchorTop, anchorX, lineTop);
}

void LayoutEngine::placeShape(const Cursor& c, const Shape& shape, uint32_t shapeIndex,
                              double anchorTop, double anchorX, double lineTop) {
    // A cursor without a page places no shape.
    if (c.page < 0) return;
    PageBox& page = layout_.pages[static_cast<size_t>(c.page)];
    const PageSetup& ps = doc_.sections[static_cast<size_t>(page.section)].page;
    // Horizontal reference area.
    double refLeft = c.left, refWidth = c.width;
    // The reference area defaults to the cursor's column; Character anchors use a zero-width area
    // at the anchor x.
    switch (shape.horizontalFrom) {
    case RelativeTo::Page: refLeft = 0; refWidth = ps.width; break;
    case RelativeTo::Margin: refLeft = ps.left + ps.gutter; refWidth = ps.width - ps.left - ps.right - ps.gutter; break;
    case RelativeTo::Character: refLeft = anchorX; refWidth = 0; break;
    default: break;
    }
    // A set alignment replaces the offset; without one, shape.left offsets from the reference
    // left.
    double x = refLeft + shape.left;
    if (shape.hAlign == Shape::HAlign::Left) x = refLeft;
    if (shape.hAlign == Shape::HAlign::Center) x = refLeft + (refWidth - shape.width) / 2;
    if (shape.hAlign == Shape::HAlign::Right) x = refLeft + refWidth - shape.width;
    // The vertical reference defaults to the paragraph top with no height, so centring or bottom
    // alignment there goes upward from it by the shape's height.
    double refTop = anchorTop, refHeight = 0;
    switch (shape.verticalFrom) {
    case RelativeTo::Page: refTop = 0; refHeight = ps.height; break;
    // Margins are taken as absolute values here, so negative exact margins give the same area.
    case RelativeTo::Margin: refTop = std::abs(ps.top); refHeight = ps.height - std::abs(ps.top) - std::abs(ps.bottom); break;
    case RelativeTo::Line: refTop = lineTop; break;
    default: break;
    }
    double y = refTop + shape.top;
    if (shape.vAlign == Shape::VAlign::Top) y = refTop;
    if (shape.vAlign == Shape::VAlign::Center) y = refTop + (refHeight - shape.height) / 2;
    if (shape.vAlign == Shape::VAlign::Bottom) y = refTop + refHeight - shape.height;

    auto box = [&](Decoration::Kind kind) {
        Decoration d;
        d.kind = kind;
        d.x0 = static_cast<float>(x);
        d.y0 = static_cast<float>(y);
        d.x1 = static_cast<float>(x + shape.width);
        d.y1 = static_cast<float>(y + shape.height);
        d.behindText = shape.wrap == Wrap::Behind;
        return d;
    };
    // Fill, picture and frame are pushed in that order, so the frame draws over the picture and
    // the picture over the fill.
    if (shape.fillVisible) {
        Decoration fill = box(Decoration::Kind::Fill);
        fill.color = shape.fillColor;
        page.decorations.push_back(fill);
    }
    if (shape.image >= 0) {
        Decoration pic = box(Decoration::Kind::Picture);
        pic.image = shape.image;
        page.decorations.push_back(pic);
    }
    if (shape.lineVisible) {
        Decoration frame = box(Decoration::Kind::Frame);
        frame.color = shape.lineColor;
        frame.width = static_cast<float>(shape.lineWidth);
        page.decorations.push_back(frame);
    }
    // A text box's story is placed inside its insets, at least 6 points wide, on the same page.
    if (shape.story >= 0 && static_cast<size_t>(shape.story) < doc_.stories.size()) {
        const double innerWidth = std::max(6.0, shape.width - shape.insetLeft - shape.insetRight);
        placeStoryAt(static_cast<uint32_t>(shape.story), c.page, x + shape.insetLeft,
                     y + shape.insetTop, innerWidth, *c.display);
    }
    // Only shapes in the body flow with square or top-and-bottom wrapping push the body's text
    // aside; newPage clears these exclusions.
    if (c.main && (shape.wrap == Wrap::Square || shape.wrap == Wrap::TopAndBottom))
        exclusions_.push_back({x, y, x + shape.width, y + shape.height,
                               shape.wrap == Wrap::TopAndBottom});
    (void)shapeIndex;
}

} // namespace corvane::office::word
