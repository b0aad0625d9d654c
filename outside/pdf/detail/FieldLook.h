#pragma once
// How form fields look when drawn: white boxes with a thin frame, text in the face that stands for
// Helvetica (the face named in the fields' default appearance, which viewers use when editing).

#include <string>
#include <vector>

#include <cairo.h>

namespace pdf::detail {

// The font size of single-line text in a field of `height` points (also written into /DA).
double fieldFontSize(double height);
constexpr double kMultilineFontSize = 10;

void drawButton(cairo_t* cr, double w, double h, const std::string& caption, bool down);
void drawToggle(cairo_t* cr, double w, double h, bool radio, bool on);
void drawTextField(cairo_t* cr, double w, double h, const std::string& text, bool multiline);
void drawListBox(cairo_t* cr, double w, double h, const std::vector<std::string>& items,
                 int selected);
void drawComboBox(cairo_t* cr, double w, double h, const std::string& text);

} // namespace pdf::detail
