/*
 * Draws one laid-out page onto a print canvas by walking the layout's page boxes. render splits
 * the page into layers and hands each decoration to drawDecoration and each line box to drawLine.
 * drawLine turns the pieces of a line into canvas calls, using fontOf for the font, revisionAt for
 * tracked-change markup and picture for inline images. Pictures are decoded lazily from the
 * document's image bytes and kept for the renderer's lifetime, so a renderer reused across pages
 * decodes each image at most once. The renderer holds references to the document and the layout,
 * so both must outlive it.
 */
#include "outside/office/word/render/PageRenderer.h"

#include <algorithm>

namespace corvane::office::word {
namespace {

// Every text piece inside an insert, delete or move revision is drawn in this colour instead of
// the run's own colour.
constexpr print::Color kRevisionColor = 0x2020C0; // tracked changes print in dark red

// Normalises a decoration's two corner points into a rectangle whose left and top are the smaller
// coordinates, so decorations may store their corners in either order; e.g. x0=100, x1=50, y0=20,
// y1=80 gives {50, 20, 100, 80}.
print::RectPt rect(const Decoration& d) {
    return {std::min(d.x0, d.x1), std::min(d.y0, d.y1), std::max(d.x0, d.x1), std::max(d.y0, d.y1)};
}

} // namespace

// Both picture caches are sized to the number of document images up front; slot i of pictures_ and
// of decoded_ belongs to doc.images[i].
PageRenderer::PageRenderer(const WordDocument& doc, const DocumentLayout& layout, RenderOptions options)
    : doc_(doc), layout_(layout), options_(options), fonts_(doc.charFormats, &doc.fontFamilies),
      pictures_(doc.images.size()), decoded_(doc.images.size(), false) {}

// Returns null for a negative or out-of-range index. The decode runs only on the first request;
// decoded_ is set even when decode yields null, so an image that fails is not decoded again, and
// the callers draw a grey outline in its place.
const print::Picture* PageRenderer::picture(int32_t image) {
    if (image < 0 || static_cast<size_t>(image) >= pictures_.size()) return nullptr;
    if (!decoded_[static_cast<size_t>(image)]) {
        pictures_[static_cast<size_t>(image)] = print::Picture::decode(doc_.images[static_cast<size_t>(image)].bytes);
        decoded_[static_cast<size_t>(image)] = true;
    }
    return pictures_[static_cast<size_t>(image)].get();
}

// Builds the canvas font for a character format at the size the layout measured; format must be a
// valid index into charFormats because it is not checked. Any underline style other than none
// becomes a plain underline, and single and double strike both become strike-out.
print::FontSpec PageRenderer::fontOf(uint32_t format, double size) const {
    const CharFormat& f = doc_.charFormats[format];
    print::FontSpec fontSpec;
    fontSpec.face = f.font;
    fontSpec.size = size;
    fontSpec.bold = f.bold;
    fontSpec.italic = f.italic;
    fontSpec.underline = f.underline != kUnderlineNone;
    fontSpec.strikeOut = f.strike || f.doubleStrike;
    fontSpec.pitchAndFamily = fonts_.pitchAndFamily(f.font);
    return fontSpec;
}

// Returns the type of the first insert, delete or move revision covering pos, or 0 if there is
// none; other revision types, such as property changes, are passed over. The loop stops at the
// first revision that starts after pos, so it relies on story.revisions being ordered by start;
// ranges are half-open, so a pos equal to a range's end lies outside it.
int32_t PageRenderer::revisionAt(const Story& story, uint32_t pos) const {
    for (const Revision& r : story.revisions) {
        if (r.range.start > pos) break;
        if (pos < r.range.end && (r.type == kRevisionInsert || r.type == kRevisionDelete ||
                                  r.type == kRevisionMovedFrom || r.type == kRevisionMovedTo))
            return r.type;
    }
    return 0;
}

void PageRenderer::render(size_t index, print::PageCanvas& canvas) {
    // at() throws std::out_of_range for an index past the last page.
    const PageBox& page = layout_.pages.at(index);
    // Behind the text: fills and shapes that sit behind; then the text of the body, headers,
    // footers and notes; then shapes in front with their own text; rules and frames last.
    for (const Decoration& d : page.decorations)
        if (d.behindText || d.kind == Decoration::Kind::Fill) drawDecoration(d, canvas);
    // Text-frame lines are held back for the second text pass, so they land above the pictures
    // that sit in front of the body text.
    auto inFrame = [&](const LineBox& l) {
        return doc_.stories[l.story].type == StoryType::TextFrame;
    };
    for (uint32_t li : page.lines)
        if (!inFrame(layout_.lines[li])) drawLine(layout_.lines[li], canvas);
    // Pictures that are not behind the text cover the body text but stay under the text of text
    // frames.
    for (const Decoration& d : page.decorations)
        if (!d.behindText && d.kind == Decoration::Kind::Picture) drawDecoration(d, canvas);
    for (uint32_t li : page.lines)
        if (inFrame(layout_.lines[li])) drawLine(layout_.lines[li], canvas);
    // Rules and frames are drawn last, over all text and pictures.
    for (const Decoration& d : page.decorations)
        if (!d.behindText && (d.kind == Decoration::Kind::Line || d.kind == Decoration::Kind::Frame))
            drawDecoration(d, canvas);
}

// Pictures fall back to a thin grey outline of their rectangle in draft mode or when the image
// index yields no picture, so the space they take stays visible.
void PageRenderer::drawDecoration(const Decoration& d, print::PageCanvas& canvas) {
    switch (d.kind) {
    case Decoration::Kind::Line:
        canvas.line(d.x0, d.y0, d.x1, d.y1, {.width = d.width, .color = d.color});
        break;
    case Decoration::Kind::Fill:
        canvas.fillRect(rect(d), d.color);
        break;
    case Decoration::Kind::Frame:
        canvas.strokeRect(rect(d), {.width = d.width, .color = d.color});
        break;
    case Decoration::Kind::Picture:
        if (options_.draft) {
            canvas.strokeRect(rect(d), {.width = 0.5, .color = 0x808080});
        } else if (const print::Picture* p = picture(d.image)) {
            canvas.picture(rect(d), *p);
        } else {
            canvas.strokeRect(rect(d), {.width = 0.5, .color = 0x808080});
        }
        break;
    // A check-box decoration draws only an empty box; the checked cross is drawn only for inline
    // check-box objects in drawLine.
    case Decoration::Kind::CheckBox:
        canvas.strokeRect(rect(d), {.width = 0.5, .color = 0});
        break;
    }
}

// Each piece is drawn at its measured x, with its baseline moved up by baselineShift. Y grows
// downward here, since a box top is the baseline minus its height.
void PageRenderer::drawLine(const LineBox& line, print::PageCanvas& canvas) {
    const Story& story = doc_.stories[line.story];
    for (const Piece& p : line.pieces) {
        const CharFormat& f = doc_.charFormats[p.format];
        const MeasuredFont& mf = fonts_.get(p.format);
        const double baseline = line.baseline - p.baselineShift;
        switch (p.kind) {
        case Piece::Kind::Object: {
            // An object piece whose position holds no inline object draws nothing.
            const InlineObject* o = story.objectAt(p.start);
            if (!o) break;
            if (o->kind == ObjectKind::CheckBox) {
                // The box sits on the baseline, as tall as the text's capitals.
                const double size = std::min<double>(p.width, mf.ascent);
                const print::RectPt box{p.x + 0.5, baseline - size, p.x + 0.5 + size, baseline};
                canvas.strokeRect(box, {.width = 0.5, .color = 0});
                bool checked = false;
                // The checked state comes from a check-box form field whose range holds the
                // object's position. If several fields match, the last one in formFields wins;
                // with none, the box stays empty.
                for (const FormField& ff : story.formFields)
                    if (ff.type == kFieldFormCheckBox && ff.range.start <= p.start && p.start < ff.range.end)
                        checked = ff.checked;
                if (checked) {
                    canvas.line(box.left, box.top, box.right, box.bottom, {.width = 0.5});
                    canvas.line(box.left, box.bottom, box.right, box.top, {.width = 0.5});
                }
                break;
            }
            // Other inline objects sit with their bottom on the baseline, at their stored width
            // and height.
            const print::RectPt box{p.x, baseline - o->height, p.x + o->width, baseline};
            const print::Picture* pic = options_.draft ? nullptr : picture(o->image);
            if (pic)
                canvas.picture(box, *pic);
            else
                canvas.strokeRect(box, {.width = 0.5, .color = 0x808080});
            break;
        }
        case Piece::Kind::Text:
        case Piece::Kind::Leader:
        case Piece::Kind::Label:
        case Piece::Kind::Field: {
            // Empty pieces produce no canvas call at all.
            if (p.text.empty()) break;
            std::vector<double> advances(p.advances.begin(), p.advances.end());
            // Measured advances are passed only when there is exactly one per element of the text;
            // otherwise an empty list goes to the canvas.
            if (advances.size() != p.text.size()) advances.clear();
            print::FontSpec font = fontOf(p.format, mf.size);
            // kAutoColor maps to colour 0.
            print::Color color = f.color == kAutoColor ? 0 : f.color;
            if (p.kind == Piece::Kind::Text) {
                // Only text pieces get revision markup and highlight. Deletions and moves away are
                // struck through, and insertions and moves to are underlined, all in
                // kRevisionColor.
                const int32_t rev = revisionAt(story, p.start);
                if (rev) {
                    color = kRevisionColor;
                    if (rev == kRevisionDelete || rev == kRevisionMovedFrom) font.strikeOut = true;
                    else font.underline = true;
                }
                // The highlight covers the full line height from line.top, across the sum of the
                // piece's advances.
                if (f.highlight != kAutoColor) {
                    double width = 0;
                    for (double a : advances)
                        width += a;
                    canvas.fillRect({p.x, line.top, p.x + width, line.top + line.height}, f.highlight);
                }
            } else {
                // Leaders, list labels and fields never take the run's underline or strike-out.
                font.underline = false;
                font.strikeOut = false;
            }
            canvas.text(p.x, baseline, p.text, font, color, advances);
            break;
        }
        }
    }
}

} // namespace corvane::office::word
