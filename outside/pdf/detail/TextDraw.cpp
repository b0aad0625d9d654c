/*
 * Sets a cairo toy-API font, splits text into lines, measures them and draws them from the top
 * down. Metric hinting is turned off, and showLines measures on the very context it draws with. As
 * a result, the widths used for layout match the drawn text.
 */
#include "outside/pdf/detail/TextDraw.h"

#include <algorithm>

namespace pdf::detail {

void setFont(cairo_t* cr, const FontSpec& font)
{
    cairo_select_font_face(cr, font.family.empty() ? "Arial" : font.family.c_str(),
                           font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A non-positive size falls back to 10, as an empty family falls back to Arial.
    cairo_set_font_size(cr, font.size > 0 ? font.size : 10);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

std::vector<std::string> splitLines(const std::string& text)
{
    // Starts with one empty line, so "" gives one line and "a\n" gives "a" and ""; "\r\n" is one
    // break, "\n\r" is two.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

TextBox measure(cairo_t* cr, const std::vector<std::string>& lines)
{
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    TextBox box;
    box.ascent = fe.ascent;
    box.lineHeight = fe.ascent + fe.descent;
    for (const std::string& line : lines) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, line.c_str(), &te);
        // Advances, not ink extents, so trailing spaces count toward the width.
        box.width = std::max(box.width, te.x_advance);
    }
    // No gap between lines: three lines of ascent 9 and descent 3 make a height of 36.
    box.height = box.lineHeight * static_cast<double>(lines.size());
    return box;
}

TextBox measure(const FontSpec& font, const std::vector<std::string>& lines)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    setFont(cr, font);
    const TextBox box = measure(cr, lines);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return box;
}

void showLines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y,
               double width, Align align)
{
    const TextBox box = measure(cr, lines);
    // cairo's y grows downward, so the first baseline lies one ascent below the top.
    double baseline = y + box.ascent;
    for (const std::string& line : lines) {
        double left = x;
        if (align == Align::Center) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, line.c_str(), &te);
            // Width 100 and advance 60 start the line at x + 20; a line wider than `width` starts
            // left of x.
            left = x + (width - te.x_advance) / 2;
        }
        cairo_move_to(cr, left, baseline);
        cairo_show_text(cr, line.c_str());
        baseline += box.lineHeight;
    }
}

} // namespace pdf::detail
