/*
 * Draws a one-line edit with the skin's EditBox style. The constructor turns the native frame off
 * and makes the base transparent. paintEvent then paints the skin's background and frame before
 * QLineEdit paints the text over them. DrawSkinnedEditFrame does the skinned drawing and reports
 * whether the skin had an edit style.
 */
#include "CORVANE/ui/controls/UIEdit.h"

#include <QPainter>

namespace corvane::ui {

bool DrawSkinnedEditFrame(QPainter& painter, const Skin& skin, const QRect& target, bool enabled,
                          bool focused, bool hot) {
    const SkinStyle* style = skin.ControlStyle("EditBox");
    if (!style) return false;
    // The background is inset by half of each content margin; a left margin of 6 leaves 3 pixels,
    // which the frame picture drawn next covers.
    if (auto back = skin.ControlColor("EditBox", "BackColorID"))
        painter.fillRect(target.marginsRemoved(style->contentMargins.toMargins() / 2), *back);
    // Disabled wins over focused, and focused wins over hot.
    size_t state = !enabled  ? kStateDisabled
                   : focused ? kStateFocused
                   : hot     ? kStateHot
                             : kStateNormal;
    skin.DrawStyle(painter, *style, state, target);
    return true;
}

CUIEdit::CUIEdit(const Skin* skin, QWidget* parent) : QLineEdit(parent), skin_(skin) {
    setAttribute(Qt::WA_Hover);
    if (const SkinStyle* style = skin_ ? skin_->ControlStyle("EditBox") : nullptr) {
        setFrame(false);
        // The text keeps the style's left and right margins and is centred vertically, so a
        // low edit still shows whole letters.
        const QMargins margins = style->contentMargins.toMargins();
        setTextMargins(margins.left(), 0, margins.right(), 0);
        QPalette colors = palette();
        colors.setColor(QPalette::Base, Qt::transparent);
        setPalette(colors);
    }
}

void CUIEdit::paintEvent(QPaintEvent* event) {
    // The constructor turns the frame off only when the skin has an EditBox style; a skin without
    // one keeps the native drawing.
    if (skin_ && !hasFrame()) {
        QPainter painter(this);
        DrawSkinnedEditFrame(painter, *skin_, rect(), isEnabled(), hasFocus(), underMouse());
    }
    QLineEdit::paintEvent(event);
}

} // namespace corvane::ui
