/*
 * Centres the logo and a frame of the same size, 20 pixels below it, as one block, and puts the
 * text 5 pixels inside the frame.
 */
#include "corvane-prn/AboutLayout.h"

namespace corvane::prn {

AboutLayout LayOutAboutPage(int cw, int ch, int w, int h) {
    const int x = (cw - w) >> 1;
    const int y = (ch - 2 * h - 20) >> 1;
    AboutLayout layout;
    layout.logo = {x, y, w, h};
    layout.frame = {x, y + h + 20, w, h};
    layout.text = {x + 5, y + h + 25, w - 5, h - 5};
    return layout;
}

} // namespace corvane::prn
