/*
 * Draws a check box or radio button itself: SkinnedStyle picks the skin's style for the kind,
 * State ranks the button's condition, and paintEvent draws that state's picture, then the text in
 * the state's colour. TextOffset is used by both sizeHint and paintEvent, so measured and painted
 * text start at the same x. Without a skin or style, painting and measuring go to the widget's
 * QStyle.
 */
#include "CORVANE/ui/controls/CheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace corvane::ui {

namespace {

constexpr int kSpacing = 4; // between the picture and the text

} // namespace

CCheckBox::CCheckBox(const Skin* skin, Kind kind, const QString& text, QWidget* parent)
    : QAbstractButton(parent), skin_(skin), kind_(kind) {
    // Not auto-exclusive, so a Radio does not uncheck its siblings by itself; WA_Hover with the
    // enter and leave handlers keeps hot_ current.
    setText(text);
    setCheckable(true);
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

const SkinStyle* CCheckBox::SkinnedStyle() const {
    if (!skin_) return nullptr;
    return skin_->ControlStyle(kind_ == Kind::Radio ? "Radio" : "Checkbox");
}

size_t CCheckBox::State() const {
    // Checked in priority order: disabled wins over pressed, pressed over hot.
    if (!isEnabled()) return kStateDisabled;
    if (isDown()) return kStatePressed;
    if (hot_) return kStateHot;
    return kStateNormal;
}

int CCheckBox::TextOffset() const {
    if (const SkinStyle* style = SkinnedStyle()) {
        // The checked picture sets the width, and the normal state's picture stands in when the
        // skin has none; the spacing is added even with no picture.
        const SkinPicture* picture = skin_->Picture(style->CheckedPicture());
        const StyleState* normal = style->State(kStateNormal);
        if (!picture && normal) picture = skin_->Picture(normal->imgIdx);
        return (picture ? picture->Size().width() : 0) + kSpacing;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    return style()
        ->subElementRect(kind_ == Kind::Radio ? QStyle::SE_RadioButtonContents
                                              : QStyle::SE_CheckBoxContents,
                         &option, this)
        .left();
}

QSize CCheckBox::sizeHint() const {
    QFontMetrics metrics(font());
    QSize text = metrics.size(Qt::TextShowMnemonic, this->text());
    // Example: offset 17 and a text of 40 by 15 give 59 by 17; the height is never below 15.
    return QSize(TextOffset() + text.width() + 2, std::max(text.height(), 13) + 2);
}

void CCheckBox::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CCheckBox::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SkinStyle* skinned = SkinnedStyle();
    if (!skinned) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        if (isDown()) option.state |= QStyle::State_Sunken;
        style()->drawControl(kind_ == Kind::Radio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox,
                             &option, &painter, this);
        return;
    }
    const size_t state = State();
    const StyleState* entry = skinned->State(state);
    // When checked, the checked picture is used in every state; otherwise the state's own picture,
    // or -1 when the style has no entry for this state.
    int pictureId = isChecked() ? skinned->CheckedPicture() : entry ? entry->imgIdx : -1;
    if (const SkinPicture* picture = skin_->Picture(pictureId)) {
        QSize size = picture->Size();
        QRect glyph(0, (height() - size.height()) / 2, size.width(), size.height());
        painter.save();
        // A checked button shows the same picture whether enabled or not, so only this case is
        // dimmed.
        if (isChecked() && state == kStateDisabled) painter.setOpacity(0.45);
        painter.drawPixmap(glyph, picture->For(devicePixelRatioF()));
        painter.restore();
    }
    const QColor fallback =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(skin_->StateColor(*skinned, state, fallback));
    painter.setFont(font());
    QRect text = rect().adjusted(TextOffset(), 0, 0, 0);
    QRect used = painter.boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                      this->text());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, this->text());
    // The frame follows the text as drawn, padded by 2 and 1 pixels and clipped to the widget.
    if (hasFocus()) skin_->DrawFocus(painter, *skinned, used.adjusted(-2, -1, 2, 1) & rect());
}

} // namespace corvane::ui
