// Build tool: draws the pictures of the skin "Harbor" (light blue-grey panels, a navy caption,
// one accent blue) into PNG files, each at the size a 96 dpi screen uses ("name.png") and at
// twice that size for 192 dpi screens ("name@2x.png"). Everything is drawn with vector shapes,
// so both sizes are sharp. The description that gives the pictures their ids is
// data/Skins/Harbor/description.xml.
//
//   corvane-make-skin-pictures OUT_DIR

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The palette of the skin.
const QColor kNavy(0x1F, 0x3A, 0x5F);
const QColor kNavyLight(0x2E, 0x56, 0x8A);
const QColor kAccent(0x2F, 0x6F, 0xBF);
const QColor kAccentLight(0x4C, 0x8B, 0xD6);
const QColor kBorder(0x9A, 0xAA, 0xC0);
const QColor kBorderLight(0xC3, 0xCE, 0xDC);
const QColor kDisabledFill(0xEE, 0xF1, 0xF5);
const QColor kDisabledBorder(0xC6, 0xCE, 0xD8);
const QColor kPanel(0xF4, 0xF6, 0xF9);
const QColor kIcon(0x4A, 0x6A, 0x94);

// One picture: its logical size (all frames together), its file name and how to draw it.
struct Picture {
    std::string name;
    QSize size;
    std::function<void(QPainter&)> draw;
};

// Frame states of buttons, edits, combos: normal, hot, pressed, disabled, focused.
enum State { Normal, Hot, Pressed, Disabled, Focused };

// Shrinks each side of `r` by `d`; callers pass half the pen width so a stroke centred on the
// inset outline ends exactly at the edge of `r`, e.g. a 1 px pen on a rectangle inset by 0.5.
QRectF Inset(const QRectF& r, qreal d) {
    return r.adjusted(d, d, -d, -d);
}

// Fills with a vertical gradient from `top` to `bottom` and strokes `border`. The outline is inset
// by half the border width, so with width 1.5 on a 24 x 24 frame the path sits 0.75 in and the
// outer edge of the stroke touches the frame.
void RoundedPanel(QPainter& p, const QRectF& r, qreal radius, const QColor& top,
                  const QColor& bottom, const QColor& border, qreal borderWidth = 1) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(Inset(r, borderWidth / 2), radius, radius);
}

void ButtonFrame(QPainter& p, const QRectF& r, State s) {
    switch (s) {
    case Normal:
        RoundedPanel(p, r, 3, QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xEA, 0xF2), kBorder);
        break;
    case Hot:
        RoundedPanel(p, r, 3, QColor(0xF4, 0xF9, 0xFF), QColor(0xD8, 0xE7, 0xF8), kAccent);
        break;
    case Pressed:
        RoundedPanel(p, r, 3, QColor(0xC9, 0xDC, 0xF3), QColor(0xDA, 0xE7, 0xF7), kAccent);
        break;
    case Disabled:
        RoundedPanel(p, r, 3, kDisabledFill, kDisabledFill, kDisabledBorder);
        break;
    case Focused:
        RoundedPanel(p, r, 3, QColor(0xFF, 0xFF, 0xFF), QColor(0xE4, 0xEA, 0xF2), kAccent, 1.5);
        break;
    }
}

void EditFrame(QPainter& p, const QRectF& r, State s) {
    // Pressed and Normal both fall through to kBorder, so the edit strip's Pressed frame differs
    // from Normal only in its position in the strip.
    QColor border = s == Hot        ? QColor(0x6F, 0x93, 0xC4)
                    : s == Focused  ? kAccent
                    : s == Disabled ? kDisabledBorder
                                    : kBorder;
    QColor fill = s == Disabled ? kDisabledFill : QColor(Qt::white);
    // The focused border is 1.5 wide, and the inset below is 0.75 to match it, so the thicker
    // stroke still stays inside the frame.
    p.setPen(QPen(border, s == Focused ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(Inset(r, s == Focused ? 0.75 : 0.5), 2, 2);
}

// A chevron pointing down (or up), centred in `r`.
void Chevron(QPainter& p, const QRectF& r, const QColor& color, bool up, qreal width = 1.6) {
    // The arms reach 28% of the width to either side and the tip sits 16% of the height from the
    // centre. For a 13 x 13 square that gives w = 3.64 and h = 2.08.
    QPointF c = r.center();
    qreal w = r.width() * 0.28, h = r.height() * 0.16;
    QPainterPath path;
    if (up) {
        path.moveTo(c.x() - w, c.y() + h);
        path.lineTo(c.x(), c.y() - h);
        path.lineTo(c.x() + w, c.y() + h);
    } else {
        path.moveTo(c.x() - w, c.y() - h);
        path.lineTo(c.x(), c.y() + h);
        path.lineTo(c.x() + w, c.y() - h);
    }
    // Round caps and joins keep the thin chevron from ending in square corners when it is scaled
    // to 2x.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Draws the body as a button frame of the same state, then adds the arrow part on top of it.
void ComboFrame(QPainter& p, const QRectF& r, State s) {
    ButtonFrame(p, r, s == Focused ? Focused : s);
    // The arrow part: 18 pixels at the right, behind a thin separator.
    QRectF arrow(r.right() - 18, r.top(), 18, r.height());
    // The separator stops 4 px short of the top and bottom. The +0.5 puts a 1 px line on a whole
    // pixel column at 1x.
    p.setPen(QPen(s == Disabled ? kDisabledBorder : kBorderLight, 1));
    p.drawLine(QPointF(arrow.left() + 0.5, r.top() + 4),
               QPointF(arrow.left() + 0.5, r.bottom() - 4));
    // A flat chevron in a square at the arrow part's centre.
    QRectF square(arrow.center() - QPointF(6.5, 6.5), QSizeF(13, 13));
    // For a 48 x 24 frame the arrow part spans x 30 to 48, so the 13 x 13 chevron square is
    // centred at x = 39 and halfway down the frame.
    Chevron(p, square, s == Disabled ? kDisabledBorder : kNavy, false, 1.5);
}

// A focused box falls back to the default grey border; the check strip only draws frames 0 to 3,
// so that case is never drawn.
void CheckBox(QPainter& p, const QRectF& r, State s, bool checked) {
    QRectF box = Inset(r, 0.5);
    QColor border = s == Disabled              ? kDisabledBorder
                    : s == Hot || s == Pressed ? kAccent
                                               : QColor(0x7F, 0x8F, 0xA6);
    QColor fill = s == Disabled  ? kDisabledFill
                  : s == Pressed ? QColor(0xDA, 0xE7, 0xF7)
                                 : QColor(Qt::white);
    // Checking overrides the state fill with the accent (or the disabled border colour) and
    // derives the border from that fill with darker(110), so the border always tracks the fill.
    if (checked) {
        fill = s == Disabled ? kDisabledBorder : kAccent;
        border = fill.darker(110);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 2.5, 2.5);
    if (checked) {
        QPainterPath tick;
        // The tick is placed at fractions of `r`, so it scales with the box. In a 13 px box it
        // runs (3.12, 6.76) to (5.59, 9.23) to (10.01, 3.9).
        tick.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.71);
        tick.lineTo(r.left() + r.width() * 0.77, r.top() + r.height() * 0.30);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

void Radio(QPainter& p, const QRectF& r, State s, bool checked) {
    QColor border = s == Disabled              ? kDisabledBorder
                    : s == Hot || s == Pressed ? kAccent
                                               : QColor(0x7F, 0x8F, 0xA6);
    QColor fill = s == Disabled  ? kDisabledFill
                  : s == Pressed ? QColor(0xDA, 0xE7, 0xF7)
                                 : QColor(Qt::white);
    // A checked radio always takes the accent border at 1.4 wide but keeps the fill of its state.
    if (checked) border = kAccent;
    p.setPen(QPen(border, checked ? 1.4 : 1));
    p.setBrush(fill);
    p.drawEllipse(Inset(r, 0.7));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The dot is inset by 29% of the width on every side. In a 13 px radio that is 3.77,
        // leaving a dot 5.46 across.
        p.drawEllipse(Inset(r, r.width() * 0.29));
    }
}

void SpinArrow(QPainter& p, const QRectF& r, State s, bool up) {
    // Only Hot and Pressed get a background; Normal and Disabled draw the bare chevron.
    if (s == Hot || s == Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(s == Pressed ? QColor(0xC9, 0xDC, 0xF3) : QColor(0xE2, 0xEC, 0xF8));
        p.drawRoundedRect(Inset(r, 1), 2, 2);
    }
    // The chevron box loses 2 px on each side. In a 15 x 9 frame the arms therefore span 3.08 each
    // way and the tip lies 1.44 from the centre.
    Chevron(p, r.adjusted(2, 0, -2, 0), s == Disabled ? kDisabledBorder : kNavy, up, 1.4);
}

void SliderThumb(QPainter& p, const QRectF& r, State s) {
    QPainterPath shape;
    QRectF body = Inset(r, 0.75);
    shape.addRoundedRect(body, 3, 3);
    // Only Disabled loses the accent border; every other state keeps it.
    QColor border = s == Disabled ? kDisabledBorder : kAccent;
    QColor top = s == Hot       ? QColor(0xF4, 0xF9, 0xFF)
                 : s == Pressed ? QColor(0xC9, 0xDC, 0xF3)
                                : QColor(Qt::white);
    QColor bottom = s == Disabled ? kDisabledFill : QColor(0xDC, 0xE6, 0xF2);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    // Disabled has no case in `top` and would get white there, so the gradient start is overridden
    // here to the flat disabled fill.
    fill.setColorAt(0, s == Disabled ? kDisabledFill : top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    p.drawPath(shape);
    // Three grip lines.
    p.setPen(QPen(s == Disabled ? kDisabledBorder : kBorder, 1));
    // The grip lines sit 3 px apart around the vertical centre. In an 11 x 18 frame they fall at y
    // 6, 9 and 12 and run from x 3.5 to 7.5, offset by the frame's left edge.
    for (int i = -1; i <= 1; ++i) {
        qreal y = r.center().y() + i * 3;
        p.drawLine(QPointF(r.left() + 3.5, y), QPointF(r.right() - 3.5, y));
    }
}

// Icons of the explorer bar, drawn in a 16 x 16 (or 20 x 20) box.
void IconSave(QPainter& p, const QRectF& r) {
    // The body is inset 2 px, so a 16 px icon gets a 12 x 12 body at (2, 2). On it go a solid bar
    // 3 px in from each side covering the top 35%, and a white panel starting just below the
    // centre and covering 40% of the height.
    QRectF body = Inset(r, 2);
    p.setPen(QPen(kIcon, 1.2));
    p.setBrush(QColor(0xE6, 0xEE, 0xF8));
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setBrush(kIcon);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(body.left() + 3, body.top(), body.width() - 6, body.height() * 0.35));
    p.setBrush(Qt::white);
    p.setPen(QPen(kIcon, 1));
    p.drawRect(
        QRectF(body.left() + 2.5, body.center().y() + 0.5, body.width() - 5, body.height() * 0.4));
}

void IconProfiles(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kIcon, 1.2));
    // The cards are drawn back to front, from i = 2 to i = 0. Each step moves a card 2 px left and
    // 2.5 px down, so the white front card (i = 0) lies lowest and covers the others.
    for (int i = 2; i >= 0; --i) {
        QRectF card(r.left() + 2 + i * 2, r.top() + 2 + (2 - i) * 2.5, r.width() - 8,
                    r.height() - 9);
        p.setBrush(i == 0 ? QColor(Qt::white) : QColor(0xE6, 0xEE, 0xF8));
        p.drawRoundedRect(card, 1.5, 1.5);
    }
    p.setPen(QPen(kAccent, 1.2));
    // Rebuilds the geometry of the front card (i = 0: top + 2 + 2 * 2.5 = top + 7) so the two
    // accent lines land on it.
    QRectF front(r.left() + 2, r.top() + 7, r.width() - 8, r.height() - 9);
    p.drawLine(QPointF(front.left() + 2.5, front.top() + 3),
               QPointF(front.right() - 2.5, front.top() + 3));
    p.drawLine(QPointF(front.left() + 2.5, front.top() + 5.5),
               QPointF(front.right() - 4.5, front.top() + 5.5));
}

void IconFolder(QPainter& p, const QRectF& r) {
    QPainterPath path;
    // The outline starts 1 px below `t`. It runs across 38% of the width, slopes down 2 px to 48%,
    // and then forms the body. That gives the folder its tab.
    qreal l = r.left() + 1.5, t = r.top() + 3.5, w = r.width() - 3, h = r.height() - 6;
    path.moveTo(l, t + 1);
    path.lineTo(l + w * 0.38, t + 1);
    path.lineTo(l + w * 0.48, t + 3);
    path.lineTo(l + w, t + 3);
    path.lineTo(l + w, t + h);
    path.lineTo(l, t + h);
    path.closeSubpath();
    // Only the vertical direction of the gradient matters, so x is left at 0.
    QLinearGradient fill(QPointF(0, t), QPointF(0, t + h));
    fill.setColorAt(0, QColor(0xFF, 0xE1, 0x8C));
    fill.setColorAt(1, QColor(0xF2, 0xB9, 0x48));
    p.setPen(QPen(QColor(0xC0, 0x8A, 0x2A), 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void IconHelp(QPainter& p, const QRectF& r) {
    QRectF circle = Inset(r, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(circle);
    // The question mark: an arc, a stem and a dot.
    p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPointF c = circle.center();
    // Coordinates are laid out on a 13-unit grid. A 16 px icon has a 13 px circle, so s = 1 and
    // the dot sits 3.8 px below the centre with radius 1.
    qreal s = circle.width() / 13.0;
    QPainterPath mark;
    mark.moveTo(c.x() - 2.4 * s, c.y() - 1.6 * s);
    mark.cubicTo(c.x() - 2.4 * s, c.y() - 5 * s, c.x() + 2.6 * s, c.y() - 5 * s, c.x() + 2.4 * s,
                 c.y() - 1.8 * s);
    mark.cubicTo(c.x() + 2.2 * s, c.y() + 0.2 * s, c.x(), c.y() - 0.2 * s, c.x(), c.y() + 1.6 * s);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(c.x(), c.y() + 3.8 * s), 1.0 * s, 1.0 * s);
}

void IconUpdate(QPainter& p, const QRectF& r) {
    QRectF arc = Inset(r, 3);
    p.setPen(QPen(QColor(0x2E, 0x8B, 0x57), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. The arc starts at 60° and sweeps 270°
    // counter-clockwise, leaving a 90° gap at the upper right.
    p.drawArc(arc, 60 * 16, 270 * 16);
    // The arrow head at the arc's start.
    QPointF tip(arc.center().x() + arc.width() / 2 * 0.5, arc.top() + 0.4);
    QPainterPath head;
    head.moveTo(tip + QPointF(-3.2, -2.2));
    head.lineTo(tip + QPointF(1.2, 0.3));
    head.lineTo(tip + QPointF(-2.2, 3.2));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x8B, 0x57));
    p.drawPath(head);
}

void IconClose(QPainter& p, const QRectF& r) {
    QRectF circle = Inset(r, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0x4B, 0x3C));
    p.drawEllipse(circle);
    p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap));
    // The cross arms reach 20% of the circle's width from its centre: ±2.6 px for the 13 px circle
    // of a 16 px icon.
    qreal d = circle.width() * 0.2;
    QPointF c = circle.center();
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
}

// A small page with a folded corner; `arrow` adds the conversion arrow.
void IconDocument(QPainter& p, const QRectF& r, const QColor& paper, const QColor& line,
                  bool arrow) {
    qreal w = r.width(), h = r.height();
    // The page takes 56% of the width and 80% of the height. The fold is 32% of the page width and
    // is cut from the top-right corner.
    QRectF page(r.left() + w * 0.18, r.top() + h * 0.08, w * 0.56, h * 0.8);
    qreal fold = page.width() * 0.32;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    // The pen grows with the icon but never drops below 1 px: width 1.8 at 36 px, 1.0 at 20 px.
    p.setPen(QPen(line, std::max<qreal>(1.0, w / 20.0)));
    p.setBrush(paper);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.drawPath(corner);
    for (int i = 0; i < 3; ++i) {
        // The text lines sit at 42%, 58% and 74% of the page height. The last one stops 40% short
        // of the right edge instead of 18%.
        qreal y = page.top() + page.height() * (0.42 + 0.16 * i);
        p.drawLine(QPointF(page.left() + page.width() * 0.18, y),
                   QPointF(page.right() - page.width() * (i == 2 ? 0.4 : 0.18), y));
    }
    if (!arrow) return;
    // A round badge with an arrow at the lower right: the document becomes a PDF.
    QRectF badge(r.left() + w * 0.5, r.top() + h * 0.5, w * 0.46, h * 0.46);
    p.setPen(QPen(Qt::white, std::max<qreal>(1.0, w / 24.0)));
    p.setBrush(QColor(0xD9, 0x4F, 0x3D));
    p.drawEllipse(badge);
    QPointF c = badge.center();
    qreal s = badge.width() / 10.0;
    QPainterPath a;
    a.moveTo(c + QPointF(-3 * s, -1 * s));
    a.lineTo(c + QPointF(0.5 * s, -1 * s));
    a.lineTo(c + QPointF(0.5 * s, -3 * s));
    a.lineTo(c + QPointF(3.5 * s, 0));
    a.lineTo(c + QPointF(0.5 * s, 3 * s));
    a.lineTo(c + QPointF(0.5 * s, 1 * s));
    a.lineTo(c + QPointF(-3 * s, 1 * s));
    a.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(a);
}

void IconSliders(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kIcon, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Everything is laid out on a 20-unit grid. The tracks lie at y 5, 10 and 15, and the knobs at
    // x 12, 6 and 10 with radius 2.
    qreal s = r.width() / 20.0;
    for (int i = 0; i < 3; ++i) {
        qreal y = r.top() + (5 + i * 5) * s;
        p.drawLine(QPointF(r.left() + 3 * s, y), QPointF(r.right() - 3 * s, y));
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(kAccent, 1.4));
    const qreal knobs[3] = {12, 6, 10};
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(r.left() + knobs[i] * s, r.top() + (5 + i * 5) * s), 2 * s, 2 * s);
}

void IconMore(QPainter& p, const QRectF& r) {
    QRectF circle = Inset(r, 2);
    p.setPen(QPen(kIcon, 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    p.setPen(Qt::NoPen);
    p.setBrush(kIcon);
    // With a 20 px box the circle is 16 across, so s = 1 and the three dots sit 4.2 px apart.
    qreal s = circle.width() / 16.0;
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(circle.center().x() + i * 4.2 * s, circle.center().y()), 1.4 * s,
                      1.4 * s);
}

void StepMarker(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x8F, 0xA3, 0xBF), 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(Inset(r, 1.5));
}

void RightChevronMarker(QPainter& p, const QRectF& r) {
    QRectF circle = Inset(r, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(circle);
    QPointF c = circle.center();
    // The chevron is laid out on a 12-unit grid over the circle. A 14 px marker has an 11 px
    // circle, so s is about 0.92.
    qreal s = circle.width() / 12.0;
    QPainterPath path;
    path.moveTo(c + QPointF(-1.5 * s, -3 * s));
    path.lineTo(c + QPointF(1.8 * s, 0));
    path.lineTo(c + QPointF(-1.5 * s, 3 * s));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void CircleButton(QPainter& p, const QRectF& r, bool up) {
    QRectF circle = Inset(r, 1);
    QLinearGradient fill(circle.topLeft(), circle.bottomLeft());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xDD, 0xE7, 0xF3));
    p.setPen(QPen(kBorder, 1));
    p.setBrush(fill);
    p.drawEllipse(circle);
    // The chevron's box is nudged half a pixel in the direction it points: up for collapse, down
    // for expand.
    Chevron(p, circle.adjusted(0, up ? -0.5 : 0.5, 0, up ? -0.5 : 0.5), kNavy, up, 1.6);
}

// Returns every picture that main writes. Each entry's size must equal its frame size times its
// frame count, because Write sizes the image from `size` while the draw function places the frames
// itself.
std::vector<Picture> Pictures() {
    std::vector<Picture> list;
    // Wraps a per-frame drawer into a whole-picture drawer. Frame i is placed at i frame widths or
    // heights along the strip and receives i, which the state strips cast to State, so frame order
    // follows the enum. Everything is captured by value, so the returned function still works
    // after Pictures returns. For example, button frame 3 (Disabled) lands at (0, 72).
    auto frames = [](int count, QSize frame, bool vertical,
                     std::function<void(QPainter&, const QRectF&, int)> draw) {
        return [=](QPainter& p) {
            for (int i = 0; i < count; ++i) {
                QPointF at =
                    vertical ? QPointF(0, i * frame.height()) : QPointF(i * frame.width(), 0);
                draw(p, QRectF(at, QSizeF(frame)), i);
            }
        };
    };
    // Controls.
    list.push_back(
        {"button", {24, 24 * 5}, frames(5, {24, 24}, true, [](QPainter& p, const QRectF& r, int i) {
             ButtonFrame(p, r, static_cast<State>(i));
         })});
    list.push_back(
        {"check", {13 * 4, 13}, frames(4, {13, 13}, false, [](QPainter& p, const QRectF& r, int i) {
             CheckBox(p, r, static_cast<State>(i), false);
         })});
    // The checked pictures are single Normal frames, not strips.
    list.push_back({"check-on", {13, 13}, [](QPainter& p) {
                        CheckBox(p, QRectF(0, 0, 13, 13), Normal, true);
                    }});
    list.push_back(
        {"radio", {13 * 4, 13}, frames(4, {13, 13}, false, [](QPainter& p, const QRectF& r, int i) {
             Radio(p, r, static_cast<State>(i), false);
         })});
    list.push_back(
        {"radio-on", {13, 13}, [](QPainter& p) { Radio(p, QRectF(0, 0, 13, 13), Normal, true); }});
    list.push_back(
        {"edit", {24, 24 * 5}, frames(5, {24, 24}, true, [](QPainter& p, const QRectF& r, int i) {
             EditFrame(p, r, static_cast<State>(i));
         })});
    list.push_back(
        {"combo", {48, 24 * 5}, frames(5, {48, 24}, true, [](QPainter& p, const QRectF& r, int i) {
             ComboFrame(p, r, static_cast<State>(i));
         })});
    list.push_back(
        {"spin-up", {15 * 4, 9}, frames(4, {15, 9}, false, [](QPainter& p, const QRectF& r, int i) {
             SpinArrow(p, r, static_cast<State>(i), true);
         })});
    list.push_back({"spin-down",
                    {15 * 4, 9},
                    frames(4, {15, 9}, false, [](QPainter& p, const QRectF& r, int i) {
                        SpinArrow(p, r, static_cast<State>(i), false);
                    })});
    list.push_back({"slider-track",
                    {12, 4 * 2},
                    frames(2, {12, 4}, true, [](QPainter& p, const QRectF& r, int i) {
                        p.setPen(Qt::NoPen);
                        // Frame 0 is the enabled groove and frame 1 the disabled one.
                        p.setBrush(i == 0 ? QColor(0xB8, 0xC6, 0xD8) : kDisabledBorder);
                        p.drawRoundedRect(r, 2, 2);
                    })});
    list.push_back({"slider-thumb",
                    {11 * 4, 18},
                    frames(4, {11, 18}, false, [](QPainter& p, const QRectF& r, int i) {
                        SliderThumb(p, r, static_cast<State>(i));
                    })});
    list.push_back({"progress",
                    {12, 12 * 2},
                    frames(2, {12, 12}, true, [](QPainter& p, const QRectF& r, int i) {
                        // Frame 0 is the empty groove, drawn as a normal edit frame. Frame 1 is
                        // the bar, inset 2 px so it sits inside that groove.
                        if (i == 0) {
                            EditFrame(p, r, Normal);
                            return;
                        }
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, kAccentLight);
                        fill.setColorAt(1, kAccent);
                        p.setPen(Qt::NoPen);
                        p.setBrush(fill);
                        p.drawRoundedRect(Inset(r, 2), 1.5, 1.5);
                    })});
    list.push_back({"list-row",
                    {16, 18 * 2},
                    frames(2, {16, 18}, true, [](QPainter& p, const QRectF& r, int i) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(i == 0 ? QColor(0xE6, 0xEF, 0xFA) : kAccent);
                        p.drawRect(r);
                    })});
    list.push_back({"menu-item", {16, 20}, [](QPainter& p) {
                        RoundedPanel(p, QRectF(0, 0, 16, 20), 3, QColor(0xE8, 0xF1, 0xFC),
                                     QColor(0xD6, 0xE5, 0xF7), QColor(0xA8, 0xC4, 0xE8));
                    }});
    list.push_back(
        {"tab", {16, 24 * 2}, frames(2, {16, 24}, true, [](QPainter& p, const QRectF& r, int i) {
             // The tab is extended 4 px below its frame and clipped to it, so the bottom border
             // and lower corners are cut off and only the top corners appear round.
             QRectF tab = r.adjusted(0.5, 0.5, -0.5, 4);
             p.setClipRect(r);
             RoundedPanel(p, tab, 3, i == 0 ? QColor(Qt::white) : QColor(0xEA, 0xEF, 0xF5),
                          i == 0 ? QColor(Qt::white) : QColor(0xDD, 0xE5, 0xEF), kBorder);
             if (i == 0) {
                 // Only the first tab frame gets the 2 px accent line along its top.
                 p.setPen(QPen(kAccent, 2));
                 p.drawLine(QPointF(r.left() + 2, r.top() + 1),
                            QPointF(r.right() - 2, r.top() + 1));
             }
             // Clears the clip so nothing later drawn with this painter is cut to this frame.
             p.setClipping(false);
         })});
    // The wizard's zones.
    list.push_back({"caption", {64, 52}, [](QPainter& p) {
                        QRectF r(0, 0, 64, 52);
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, kNavyLight);
                        fill.setColorAt(1, kNavy);
                        p.fillRect(r, fill);
                        p.setPen(QPen(QColor(0x4C, 0x8B, 0xD6), 2));
                        // A 2 px pen centred on y 51 covers rows 50 to 52, so the line fills the
                        // bottom edge of the 52 px caption.
                        p.drawLine(QPointF(0, 51), QPointF(64, 51));
                    }});
    list.push_back({"logo", {36, 36}, [](QPainter& p) {
                        IconDocument(p, QRectF(0, 0, 36, 36), Qt::white, QColor(0xC8, 0xD6, 0xEA),
                                     true);
                    }});
    list.push_back({"navigate", {16, 36}, [](QPainter& p) {
                        QRectF r(0, 0, 16, 36);
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, QColor(0xEC, 0xF0, 0xF5));
                        fill.setColorAt(1, QColor(0xE1, 0xE7, 0xEF));
                        p.fillRect(r, fill);
                        p.setPen(QPen(kBorderLight, 1));
                        // The half-pixel offset keeps the 1 px line on the top pixel row at 1x.
                        p.drawLine(QPointF(0, 0.5), QPointF(16, 0.5));
                    }});
    list.push_back(
        {"page", {16, 16}, [](QPainter& p) { p.fillRect(QRectF(0, 0, 16, 16), kPanel); }});
    // The explorer bar.
    list.push_back({"bar", {32, 64}, [](QPainter& p) {
                        QRectF r(0, 0, 32, 64);
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, QColor(0xD9, 0xE3, 0xF0));
                        fill.setColorAt(1, QColor(0xBC, 0xCC, 0xE1));
                        p.fillRect(r, fill);
                        p.setPen(QPen(QColor(0xA7, 0xB8, 0xCF), 1));
                        // The line sits on the last pixel column of the 32 px bar.
                        p.drawLine(QPointF(31.5, 0), QPointF(31.5, 64));
                    }});
    list.push_back({"group-open", {32, 26}, [](QPainter& p) {
                        QRectF r(0.5, 0.5, 31, 26);
                        QPainterPath path;
                        // The rounded rectangle reaches 6 px past the clip at 26, so only its top
                        // corners show and the bottom edge is left open.
                        path.addRoundedRect(r.adjusted(0, 0, 0, 6), 5, 5);
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, Qt::white);
                        fill.setColorAt(1, QColor(0xE3, 0xEB, 0xF5));
                        p.setClipRect(QRectF(0, 0, 32, 26));
                        p.setPen(QPen(Qt::white, 1));
                        p.setBrush(fill);
                        p.drawPath(path);
                    }});
    list.push_back({"group-closed", {32, 26}, [](QPainter& p) {
                        // Unlike group-open, this one is drawn whole, 25 px high, so all four
                        // corners are rounded.
                        QRectF r(0.5, 0.5, 31, 25);
                        QLinearGradient fill(r.topLeft(), r.bottomLeft());
                        fill.setColorAt(0, Qt::white);
                        fill.setColorAt(1, QColor(0xE3, 0xEB, 0xF5));
                        p.setPen(QPen(Qt::white, 1));
                        p.setBrush(fill);
                        p.drawRoundedRect(r, 5, 5);
                    }});
    list.push_back({"group-body", {32, 32}, [](QPainter& p) {
                        // Starting at y = -6 under a clip at 0 hides the top corners and top
                        // border. The bottom at 31.5 keeps the rounded lower corners inside the 32
                        // px picture.
                        QRectF r(0.5, -6, 31, 37.5);
                        p.setClipRect(QRectF(0, 0, 32, 32));
                        p.setPen(QPen(Qt::white, 1));
                        p.setBrush(QColor(0xF3, 0xF6, 0xFA));
                        p.drawRoundedRect(r, 5, 5);
                    }});
    list.push_back(
        {"expand", {18, 18}, [](QPainter& p) { CircleButton(p, QRectF(0, 0, 18, 18), false); }});
    list.push_back(
        {"collapse", {18, 18}, [](QPainter& p) { CircleButton(p, QRectF(0, 0, 18, 18), true); }});
    list.push_back({"step", {14, 14}, [](QPainter& p) { StepMarker(p, QRectF(0, 0, 14, 14)); }});
    list.push_back({"step-current", {14, 14}, [](QPainter& p) {
                        RightChevronMarker(p, QRectF(0, 0, 14, 14));
                    }});
    list.push_back({"group-convert", {20, 20}, [](QPainter& p) {
                        IconDocument(p, QRectF(0, 0, 20, 20), Qt::white, kIcon, true);
                    }});
    list.push_back(
        {"group-profiles", {20, 20}, [](QPainter& p) { IconSliders(p, QRectF(0, 0, 20, 20)); }});
    list.push_back(
        {"group-more", {20, 20}, [](QPainter& p) { IconMore(p, QRectF(0, 0, 20, 20)); }});
    list.push_back({"item-save", {16, 16}, [](QPainter& p) { IconSave(p, QRectF(0, 0, 16, 16)); }});
    list.push_back(
        {"item-profiles", {16, 16}, [](QPainter& p) { IconProfiles(p, QRectF(0, 0, 16, 16)); }});
    list.push_back(
        {"item-folder", {16, 16}, [](QPainter& p) { IconFolder(p, QRectF(0, 0, 16, 16)); }});
    list.push_back({"item-help", {16, 16}, [](QPainter& p) { IconHelp(p, QRectF(0, 0, 16, 16)); }});
    list.push_back(
        {"item-update", {16, 16}, [](QPainter& p) { IconUpdate(p, QRectF(0, 0, 16, 16)); }});
    list.push_back(
        {"item-close", {16, 16}, [](QPainter& p) { IconClose(p, QRectF(0, 0, 16, 16)); }});
    return list;
}

// Renders one picture at `scale`. Returns false only when saving the PNG fails.
bool Write(const Picture& picture, const QString& folder, int scale) {
    // The image is `scale` times the logical size: the 24 x 120 button strip becomes 48 x 240 at
    // scale 2.
    QImage image(picture.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so it finishes painting before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Scaling the painter lets each draw function keep its logical coordinates. Pen widths
        // scale too, so a 1 px line becomes 2 px in the @2x file.
        painter.scale(scale, scale);
        picture.draw(painter);
    }
    QString name = QString::fromStdString(picture.name) + (scale == 2 ? "@2x.png" : ".png");
    return image.save(QDir(folder).filePath(name), "PNG");
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted. A help flag as that argument prints usage and succeeds; a
    // wrong argument count prints the same text and returns 2.
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::printf("usage: corvane-make-skin-pictures OUT_DIR\n"
                    "Draws the pictures of the Harbor skin into OUT_DIR as NAME.png (96 dpi) and\n"
                    "NAME@2x.png (192 dpi).\n");
        return argc == 2 ? 0 : 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "corvane-make-skin-pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const Picture& picture : Pictures()) {
        // Each picture is written at 1x and then 2x. The first failure stops the run with status
        // 1, and any files already written stay on disk.
        for (int scale : {1, 2}) {
            if (!Write(picture, folder, scale)) {
                std::fprintf(stderr, "corvane-make-skin-pictures: cannot write %s\n",
                             picture.name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
