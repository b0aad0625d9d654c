#pragma once
// Dialog units: a template's positions scale with its font. One horizontal unit is a quarter of
// the font's average character width, one vertical unit an eighth of its height, so a template
// laid out for one font keeps its proportions with another.

#include <QFont>
#include <QRect>

namespace corvane::ui {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : baseX_(baseX), baseY_(baseY) {}

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }
    int X(int units) const { return (units * baseX_ + 2) / 4; }
    int Y(int units) const { return (units * baseY_ + 4) / 8; }
    // A rectangle in dialog units as pixels; the far edges are scaled, not the sizes, so that
    // controls placed edge to edge in units stay edge to edge in pixels.
    QRect ToPixels(int x, int y, int cx, int cy) const {
        return QRect(QPoint(X(x), Y(y)), QPoint(X(x + cx) - 1, Y(y + cy) - 1));
    }

private:
    int baseX_;
    int baseY_;
};

} // namespace corvane::ui
