/*
 * Draws form field appearances with cairo in a w by h box, origin top-left and y growing downward.
 * Each function starts with a frame: a filled rectangle and a one-unit grey stroke. Functions that
 * show text then clip to the inside of that stroke and lay out lines through setFont, measure and
 * showLines, placing them by the measured height.
 */
#include "outside/pdf/detail/FieldLook.h"

#include <algorithm>
#include <cmath>

#include "outside/pdf/detail/TextDraw.h"

namespace pdf::detail {

namespace {

constexpr double kPadding = 2;

FontSpec fieldFont(double size)
{
    FontSpec font;
    font.family = "Arial";
    font.size = size;
    return font;
}

void frame(cairo_t* cr, double w, double h, double fill)
{
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgb(cr, fill, fill, fill);
    cairo_fill(cr);
    // The stroke runs on the half-unit inset so a one-wide line covers exactly the outermost pixel
    // row; the max keeps tiny boxes from getting negative sizes.
    cairo_rectangle(cr, 0.5, 0.5, std::max(w - 1, 0.0), std::max(h - 1, 0.0));
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void clipInside(cairo_t* cr, double w, double h)
{
    // The clip starts one unit in, so text never paints over the frame line.
    cairo_rectangle(cr, 1, 1, std::max(w - 2, 0.0), std::max(h - 2, 0.0));
    cairo_clip(cr);
}

} // namespace

double fieldFontSize(double height)
{
    // Eight tenths of the height left after padding, floored and kept in 4 … 12: height 20 gives
    // floor(12.8) = 12, height 10 gives 4, height 8 gives 3, raised to 4.
    return std::clamp(std::floor((height - 2 * kPadding) * 0.8), 4.0, 12.0);
}

void drawButton(cairo_t* cr, double w, double h, const std::string& caption, bool down)
{
    // A pressed button gets a darker fill (0.65 against 0.85).
    frame(cr, w, h, down ? 0.65 : 0.85);
    // A raised (or, pressed, a sunken) edge.
    cairo_set_line_width(cr, 1);
    // The top and left edges are white when raised and dark grey when pressed, which makes the
    // bevel.
    cairo_set_source_rgb(cr, down ? 0.45 : 1, down ? 0.45 : 1, down ? 0.45 : 1);
    cairo_move_to(cr, 1.5, h - 1.5);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, w - 1.5, 1.5);
    cairo_stroke(cr);
    clipInside(cr, w, h);
    setFont(cr, fieldFont(fieldFontSize(h)));
    const std::vector<std::string> lines = splitLines(caption);
    const TextBox box = measure(cr, lines);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The caption is centred vertically and moves half a unit down when pressed.
    showLines(cr, lines, 0, (h - box.height) / 2 + (down ? 0.5 : 0), w, Align::Center);
}

void drawToggle(cairo_t* cr, double w, double h, bool radio, bool on)
{
    // The toggle uses the smaller side, so it stays square or round in a box of any shape and is
    // centred in it.
    const double side = std::min(w, h);
    if (radio) {
        // The radius is half a unit short of half the side, so the stroke stays inside the box; it
        // never drops below 0.5.
        cairo_arc(cr, w / 2, h / 2, std::max(side / 2 - 0.5, 0.5), 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (on) {
            // The inner dot of a chosen radio button has a quarter of the side as its radius.
            cairo_arc(cr, w / 2, h / 2, side / 4, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_fill(cr);
        }
        return;
    }
    frame(cr, w, h, 1);
    if (on) {
        // A check mark across the middle square.
        const double x = (w - side) / 2, y = (h - side) / 2;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, std::max(side / 8, 1.0));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The check mark points are fractions of the centred square, so the mark scales with the
        // field.
        cairo_move_to(cr, x + side * 0.22, y + side * 0.52);
        cairo_line_to(cr, x + side * 0.42, y + side * 0.74);
        cairo_line_to(cr, x + side * 0.78, y + side * 0.26);
        cairo_stroke(cr);
    }
}

void drawTextField(cairo_t* cr, double w, double h, const std::string& text, bool multiline)
{
    frame(cr, w, h, 1);
    clipInside(cr, w, h);
    const std::vector<std::string> lines = splitLines(text);
    // Multi-line fields use the fixed size; single-line ones take the size fitted to the height.
    setFont(cr, fieldFont(multiline ? kMultilineFontSize : fieldFontSize(h)));
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (multiline) {
        showLines(cr, lines, kPadding, kPadding, w, Align::Left);
    } else {
        // A single-line field shows only the first line, centred vertically and padded from the
        // left.
        const TextBox box = measure(cr, {lines.front()});
        showLines(cr, {lines.front()}, kPadding, (h - box.height) / 2, w, Align::Left);
    }
}

void drawListBox(cairo_t* cr, double w, double h, const std::vector<std::string>& items,
                 int selected)
{
    frame(cr, w, h, 1);
    clipInside(cr, w, h);
    setFont(cr, fieldFont(kMultilineFontSize));
    // Measuring an empty line yields the line height that every row steps by.
    const TextBox box = measure(cr, {std::string()});
    double y = kPadding;
    // Rows stop once y reaches the bottom; if selected matches no index, nothing is highlighted.
    for (size_t i = 0; i < items.size() && y < h; ++i, y += box.lineHeight) {
        const bool chosen = static_cast<int>(i) == selected;
        if (chosen) {
            cairo_rectangle(cr, 1, y, w - 2, box.lineHeight);
            cairo_set_source_rgb(cr, 0.6, 0.75, 0.9);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        showLines(cr, {items[i]}, kPadding, y, w, Align::Left);
    }
}

void drawComboBox(cairo_t* cr, double w, double h, const std::string& text)
{
    frame(cr, w, h, 1);
    // The button is as wide as the box is high, but no wider than 14.
    const double button = std::min(h, 14.0);
    // The drop-down button at the right with its arrow.
    cairo_rectangle(cr, w - button, 0.5, button - 0.5, h - 1);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double cx = w - button / 2, cy = h / 2;
    cairo_move_to(cr, cx - button * 0.25, cy - button * 0.12);
    cairo_line_to(cr, cx + button * 0.25, cy - button * 0.12);
    cairo_line_to(cr, cx, cy + button * 0.18);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    // The clip ends at the button, so long text never runs over it.
    cairo_rectangle(cr, 1, 1, std::max(w - button - 1, 0.0), std::max(h - 2, 0.0));
    cairo_clip(cr);
    setFont(cr, fieldFont(fieldFontSize(h)));
    const TextBox box = measure(cr, {text});
    showLines(cr, {text}, kPadding, (h - box.height) / 2, w, Align::Left);
}

} // namespace pdf::detail
