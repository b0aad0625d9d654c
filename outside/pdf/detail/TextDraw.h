#pragma once
// Text drawn with cairo for appearances: a face picked by name through fontconfig, lines
// measured and laid out without hinting so that sizes match between measuring and drawing.

#include <string>
#include <vector>

#include <cairo.h>

namespace pdf::detail {

struct FontSpec {
    std::string family = "Arial";
    bool bold = false;
    bool italic = false;
    double size = 10;
};

struct TextBox {
    double width = 0;      // widest line's advance
    double height = 0;     // line count × line height
    double ascent = 0;     // of the font
    double lineHeight = 0; // ascent + descent
};

void setFont(cairo_t* cr, const FontSpec& font);
// Splits at "\r\n", "\n" and "\r".
std::vector<std::string> splitLines(const std::string& text);
TextBox measure(cairo_t* cr, const std::vector<std::string>& lines);
// Measures with a scratch context, for use outside drawing.
TextBox measure(const FontSpec& font, const std::vector<std::string>& lines);

enum class Align { Left, Center };
// Draws the lines from the top-left corner (x, y); Center centres each line in `width`.
void showLines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y,
               double width, Align align);

} // namespace pdf::detail
