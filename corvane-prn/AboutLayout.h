#pragma once
// Where the About page puts its controls, in pixels of the page's client area: the logo centred
// with the frame of the same size 20 pixels below it, and the notice text inside the frame.

namespace corvane::prn {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

struct AboutLayout {
    Box logo;
    Box frame;
    Box text;
};

// `clientWidth` x `clientHeight` is the page; `logoWidth` x `logoHeight` the logo (0 x 0 when
// there is none). Halves are taken by an arithmetic right shift, so odd room rounds down.
AboutLayout LayOutAboutPage(int clientWidth, int clientHeight, int logoWidth, int logoHeight);

} // namespace corvane::prn
