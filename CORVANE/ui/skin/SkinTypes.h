#pragma once
// The entries of a skin's resource tables as the controls use them.

#include <QColor>
#include <QMargins>
#include <QPen>
#include <QPixmap>
#include <map>
#include <optional>
#include <vector>

namespace corvane::ui {

// One picture, at the screen's resolution and, when the skin has it, at twice that resolution
// for screens of 192 dots per inch. Sizes are in pixels of a 96 dpi screen.
struct SkinPicture {
    QPixmap normal;
    QPixmap large; // device pixel ratio 2; null when the skin has no such picture

    // The picture to draw on a device with this pixel ratio.
    const QPixmap& For(qreal devicePixelRatio) const {
        return devicePixelRatio > 1.4 && !large.isNull() ? large : normal;
    }
    QSize Size() const { return normal.size(); }
};

// How the centre and the edges of a nine-grid picture fill their room (the "Sizing" code).
enum class Sizing {
    FrameOnly = 0, // corners and edges only; the centre stays empty
    Stretch = 1,   // edges stretched in one direction, the centre in both
    Tile = 2,      // edges and centre repeated
};
Sizing SizingFromCode(int code);

// A style's picture: how it is placed (the "Type" code).
enum class StyleType {
    NineGrid = 0, // the picture, cut at the sizing margins, fills the control
    Glyph = 1,    // the picture at its own size at the left, vertically centred, text after it
};

// One state of a style: picture, font and text colour; -1 where the entry names none.
struct StyleState {
    int imgIdx = -1;
    int fontId = -1;
    int colorId = -1;
};

// The order of the state entries of every style.
enum StyleStateIndex : size_t {
    kStateNormal = 0,
    kStateHot = 1,
    kStatePressed = 2,
    kStateDisabled = 3,
    kStateFocused = 4,
};

struct SkinStyle {
    int type = 0;
    QMarginsF contentMargins;
    QMarginsF sizingMargins;
    std::optional<QColor> mask;
    std::vector<StyleState> states;
    int checkedId = -1; // two-state controls: the checked picture (-1: the last state's)
    QPen focusPen;      // dotted, one pixel, in the skin's focus colour
    // The style's pictures with the mask colour made transparent, by picture id.
    std::map<int, SkinPicture> masked;

    // The entry for `state`, falling back to the normal state, then to none.
    const StyleState* State(size_t state) const {
        if (state < states.size()) return &states[state];
        return states.empty() ? nullptr : &states.front();
    }
    // The picture of the checked state.
    int CheckedPicture() const {
        if (checkedId >= 0) return checkedId;
        return states.empty() ? -1 : states.back().imgIdx;
    }
};

struct SkinBackground {
    int imgId = -1;
    QMargins margins;
    Sizing sizing = Sizing::Stretch;
    std::optional<QColor> color; // plain fill when there is no picture
};

} // namespace corvane::ui
