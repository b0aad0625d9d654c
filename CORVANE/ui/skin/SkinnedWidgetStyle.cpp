/*
 * Draws standard Qt widgets with the skin's control styles, layered over Fusion through
 * QProxyStyle. Each override looks up the control entry it needs, such as "Button", "EditBox",
 * "ComboBox", "Spin", "SliderTmb", "ProgressBar", "ComboList" or "GroupBox". Whatever the skin
 * lacks, or a null skin, is handed on to Fusion. StateOf turns an option's state flags into an
 * index into a style's state entries. subControlRect supplies combo box and spin box geometry that
 * the drawing code reuses, so layout and painting agree. polish copies the skin's "Palette"
 * colours into each widget as it is styled.
 */
#include "CORVANE/ui/skin/SkinnedWidgetStyle.h"

#include "CORVANE/ui/controls/UIEdit.h"

#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace corvane::ui {

// Fusion is the base, so every element not caught below looks the same on every platform.
SkinnedWidgetStyle::SkinnedWidgetStyle(const Skin* skin)
    : QProxyStyle(QStyleFactory::create("Fusion")), skin_(skin) {}

// The tests run in priority order: a disabled control is always disabled, even when pressed, and
// pressing wins over hovering. The focused state is only reported when the caller asks for it. A
// default push button then counts as focused even without keyboard focus.
size_t SkinnedWidgetStyle::StateOf(const QStyleOption& option, bool focusedState) {
    if (!(option.state & State_Enabled)) return kStateDisabled;
    if (option.state & (State_Sunken | State_On)) return kStatePressed;
    if (option.state & State_MouseOver) return kStateHot;
    if (focusedState && (option.state & State_HasFocus)) return kStateFocused;
    if (auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option))
        if (focusedState && (button->features & QStyleOptionButton::DefaultButton))
            return kStateFocused;
    return kStateNormal;
}

const SkinStyle* SkinnedWidgetStyle::StyleFor(std::string_view control,
                                              std::string_view key) const {
    return skin_ ? skin_->ControlStyle(control, key) : nullptr;
}

// The size of the normal state's picture, used as a control's natural size. It is an invalid QSize
// when there is no style, no normal entry or no such picture, and callers test isValid before
// using it.
QSize SkinnedWidgetStyle::PictureSize(const SkinStyle* style) const {
    if (!style) return {};
    const StyleState* normal = style->State(kStateNormal);
    const SkinPicture* picture = normal ? skin_->Picture(normal->imgIdx) : nullptr;
    return picture ? picture->Size() : QSize();
}

void SkinnedWidgetStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (!skin_) return;
    const XmlNode* colors = skin_->Control("Palette");
    if (!colors) return;
    QPalette palette = widget->palette();
    // A role is changed only when the key names a colour the skin has. Otherwise the widget keeps
    // the palette it already had.
    auto set = [&](const char* key, std::initializer_list<QPalette::ColorRole> roles) {
        if (auto color = skin_->Color(colors->GetAttributeInt(key, -1)))
            for (auto role : roles)
                palette.setColor(QPalette::All, role, *color);
    };
    set("WindowColorID", {QPalette::Window});
    set("TextColorID", {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
    set("BaseColorID", {QPalette::Base});
    set("ButtonColorID", {QPalette::Button});
    set("HighlightColorID", {QPalette::Highlight});
    set("HighlightTextColorID", {QPalette::HighlightedText});
    // The disabled text colour is set after the all-groups colours, so it replaces them in the
    // disabled group only.
    if (auto disabled = skin_->Color(colors->GetAttributeInt("DisabledTextColorID", -1)))
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, *disabled);
    // This comes last and sets Base in every group, so for plain text edits the edit box
    // background replaces the palette's BaseColorID.
    if (qobject_cast<QPlainTextEdit*>(widget))
        if (auto back = skin_->ControlColor("EditBox", "BackColorID"))
            palette.setColor(QPalette::Base, *back);
    widget->setPalette(palette);
}

int SkinnedWidgetStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* data) const {
    // Password fields show '*' instead of Fusion's own mask character.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, data);
}

int SkinnedWidgetStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    // The slider thumb's normal picture sets the slider metrics. For example, an 11 by 21 picture
    // gives a handle length of 11 and a thickness of 21, so Fusion's layout makes room for the
    // picture at its own size.
    if (const SkinStyle* thumb = StyleFor("SliderTmb")) {
        QSize size = PictureSize(thumb);
        if (size.isValid()) {
            if (metric == PM_SliderLength) return size.width();
            if (metric == PM_SliderThickness || metric == PM_SliderControlThickness)
                return size.height();
        }
    }
    // For plain text edits the frame width equals the edit box style's left content margin, so the
    // text keeps clear of the skinned border.
    if (metric == PM_DefaultFrameWidth && StyleFor("EditBox") && widget &&
        qobject_cast<const QPlainTextEdit*>(widget)) {
        if (const SkinStyle* edit = StyleFor("EditBox"))
            return static_cast<int>(edit->contentMargins.left());
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect SkinnedWidgetStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                         SubControl sub, const QWidget* widget) const {
    const QRect r = option->rect;
    // The drop-down arrow is as wide as the style's right sizing margin. For example, in a 120 by
    // 24 box with a 20-pixel margin and a left content margin of 4, the arrow sits at x 100 with
    // width 20. The edit field starts at x 4 and is 120 - 4 - 20 - 2 = 94 wide.
    if (control == CC_ComboBox) {
        if (const SkinStyle* combo = StyleFor("ComboBox")) {
            int arrow = static_cast<int>(combo->sizingMargins.right());
            QMargins content = combo->contentMargins.toMargins();
            if (sub == SC_ComboBoxArrow)
                return QRect(r.right() - arrow + 1, r.top(), arrow, r.height());
            if (sub == SC_ComboBoxEditField)
                return QRect(r.left() + content.left(), r.top() + content.top(),
                             r.width() - content.left() - arrow - 2,
                             r.height() - content.top() - content.bottom());
            if (sub == SC_ComboBoxFrame) return r;
        }
    }
    // Spin boxes are only laid out here when both the "Spin" and "EditBox" styles exist. The arrow
    // column width comes from the spin picture, or 16 without one.
    if (control == CC_SpinBox) {
        const SkinStyle* up = StyleFor("Spin");
        const SkinStyle* edit = StyleFor("EditBox");
        if (up && edit) {
            QSize arrow = PictureSize(up);
            int width = arrow.isValid() ? arrow.width() : 16;
            QMargins content = edit->contentMargins.toMargins();
            // The up arrow gets the lower half of an odd height and the down arrow gets the rest:
            // a height of 25 gives 12 and 13.
            int half = r.height() / 2;
            if (sub == SC_SpinBoxUp) return QRect(r.right() - width + 1, r.top(), width, half);
            if (sub == SC_SpinBoxDown)
                return QRect(r.right() - width + 1, r.top() + half, width, r.height() - half);
            if (sub == SC_SpinBoxEditField)
                return QRect(r.left() + content.left(), r.top() + content.top(),
                             r.width() - content.left() - width - 2,
                             r.height() - content.top() - content.bottom());
            if (sub == SC_SpinBoxFrame) return r;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect SkinnedWidgetStyle::subElementRect(SubElement element, const QStyleOption* option,
                                         const QWidget* widget) const {
    // Line edit text is inset by the edit box style's content margins, the same margins its
    // skinned frame is drawn around.
    if (element == SE_LineEditContents)
        if (const SkinStyle* edit = StyleFor("EditBox"))
            return option->rect.marginsRemoved(edit->contentMargins.toMargins());
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize SkinnedWidgetStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                           const QSize& size, const QWidget* widget) const {
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void SkinnedWidgetStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
    if (skin_) {
        switch (element) {
        // A dotted one-pixel cosmetic pen in the skin's focus colour. Shrinking the rectangle by
        // one pixel keeps the right and bottom lines inside the option's rectangle.
        case PE_FrameFocusRect: {
            QPen pen(skin_->FocusColor(), 1, Qt::DotLine);
            pen.setCosmetic(true);
            painter->save();
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        case PE_PanelButtonCommand:
            if (const SkinStyle* button = StyleFor("Button")) {
                skin_->DrawStyle(*painter, *button, StateOf(*option), option->rect);
                return;
            }
            break;
        case PE_PanelLineEdit:
        case PE_FrameLineEdit: {
            // A spin box's own edit sits inside the spin box's frame and draws none.
            if (widget && widget->parentWidget() &&
                qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()))
                return;
            if (element == PE_FrameLineEdit) return; // drawn with the panel
            auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            // A line width of 0 marks a frameless edit, which gets no skinned panel.
            if (frame && frame->lineWidth == 0) return;
            // When DrawSkinnedEditFrame reports nothing drawn, the break hands the panel to
            // Fusion.
            if (DrawSkinnedEditFrame(*painter, *skin_, option->rect, option->state & State_Enabled,
                                     option->state & State_HasFocus,
                                     option->state & State_MouseOver))
                return;
            break;
        }
        default:
            break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinnedWidgetStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (skin_) {
        switch (element) {
        case CE_PushButton:
            if (const SkinStyle* style = StyleFor("Button")) {
                auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
                if (!button) break;
                // The same state picks both the background picture and the label colour, so they
                // always match.
                size_t state = StateOf(*option);
                skin_->DrawStyle(*painter, *style, state, option->rect);
                QStyleOptionButton label = *button;
                label.palette.setColor(
                    QPalette::ButtonText,
                    skin_->StateColor(*style, state, option->palette.color(QPalette::ButtonText)));
                // The label is drawn through proxy() with the text colour and rectangle replaced.
                // Any style wrapping this one still takes part in drawing the label.
                label.rect = option->rect.marginsRemoved(style->contentMargins.toMargins());
                proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
                if (option->state & State_HasFocus) {
                    QStyleOptionFocusRect focus;
                    focus.QStyleOption::operator=(*option);
                    // The focus frame sits 3 pixels inside the button's edge.
                    focus.rect = option->rect.adjusted(3, 3, -3, -3);
                    skin_->DrawFocus(*painter, *style, focus.rect);
                }
                return;
            }
            break;
        case CE_ShapedFrame:
            // Plain text edits take focus from the widget itself rather than from the option's
            // state flags.
            if (widget && qobject_cast<const QPlainTextEdit*>(widget) &&
                DrawSkinnedEditFrame(*painter, *skin_, option->rect, option->state & State_Enabled,
                                     widget->hasFocus(), option->state & State_MouseOver))
                return;
            break;
        case CE_ProgressBarGroove:
        case CE_ProgressBarContents:
            if (const SkinStyle* bar = StyleFor("ProgressBar")) {
                auto* progress = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
                if (!progress) break;
                // The groove is the normal state over the whole bar. The filled part is the hot
                // state's picture over the whole bar, clipped to the done fraction, so the picture
                // is not squeezed as progress grows.
                if (element == CE_ProgressBarGroove) {
                    skin_->DrawStyle(*painter, *bar, kStateNormal, option->rect);
                    return;
                }
                // The span is computed in 64 bits so maximum minus minimum cannot overflow int. A
                // span of 0 or less draws no fill. For example, minimum 0, maximum 200, progress
                // 50 and width 160 give 0.25 and a 40-pixel fill.
                qint64 span = qint64(progress->maximum) - progress->minimum;
                if (span <= 0) return;
                double done = double(progress->progress - progress->minimum) / double(span);
                QRect full = option->rect;
                int width = static_cast<int>(full.width() * std::clamp(done, 0.0, 1.0));
                if (width <= 0) return;
                painter->save();
                painter->setClipRect(QRect(full.left(), full.top(), width, full.height()));
                skin_->DrawStyle(*painter, *bar, kStateHot, full);
                painter->restore();
                return;
            }
            break;
        case CE_ProgressBarLabel:
            // When the bar is skinned, no text is drawn over it.
            if (StyleFor("ProgressBar")) return;
            break;
        case CE_MenuItem:
            // The pop-up list of a drop-down list.
            if (const SkinStyle* list = StyleFor("ComboList")) {
                auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                // Only items inside a combo box's pop-up container are skinned. Menu items
                // anywhere else fall through to Fusion.
                if (!item || !widget || !widget->parentWidget() ||
                    !widget->parentWidget()->inherits("QComboBoxPrivateContainer"))
                    break;
                bool hot = (item->state & State_Selected) && (item->state & State_Enabled);
                size_t state = !(item->state & State_Enabled) ? kStateDisabled
                               : hot                          ? kStateHot
                                                              : kStateNormal;
                // Every item gets the Base fill, and only the hot item gets the style's picture
                // over it, so unselected rows stay plain.
                painter->fillRect(item->rect, item->palette.color(QPalette::Base));
                if (hot) skin_->DrawStyle(*painter, *list, state, item->rect);
                painter->save();
                painter->setPen(
                    skin_->StateColor(*list, state, item->palette.color(QPalette::Text)));
                painter->setFont(item->font);
                painter->drawText(item->rect.marginsRemoved(list->contentMargins.toMargins()),
                                  Qt::AlignLeft | Qt::AlignVCenter, item->text);
                painter->restore();
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SkinnedWidgetStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const {
    if (skin_) {
        switch (control) {
        case CC_ComboBox:
            if (const SkinStyle* combo = StyleFor("ComboBox")) {
                size_t state = StateOf(*option);
                skin_->DrawStyle(*painter, *combo, state, option->rect);
                if (option->state & State_HasFocus) {
                    // The focus frame follows the edit field from subControlRect, widened 2 pixels
                    // to the left and 1 to the right.
                    QRect field = subControlRect(CC_ComboBox, option, SC_ComboBoxEditField, widget);
                    skin_->DrawFocus(*painter, *combo, field.adjusted(-2, 0, 1, 0));
                }
                return;
            }
            break;
        case CC_SpinBox:
            if (const SkinStyle* up = StyleFor("Spin")) {
                auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
                if (!spin) break;
                DrawSkinnedEditFrame(*painter, *skin_, option->rect, option->state & State_Enabled,
                                     option->state & State_HasFocus,
                                     option->state & State_MouseOver);
                // The down arrow's style is the one named by "DownStyles". Without it, only the up
                // arrow is drawn.
                const SkinStyle* down = StyleFor("Spin", "DownStyles");
                // An arrow is disabled when the whole box is disabled or its step is not possible,
                // such as the up arrow at the maximum. An arrow under the mouse is pressed while
                // the box is sunken, and hot otherwise.
                auto arrowState = [&](SubControl sub, bool enabled) -> size_t {
                    if (!(option->state & State_Enabled) || !enabled) return kStateDisabled;
                    if (spin->activeSubControls & sub)
                        return (option->state & State_Sunken) ? kStatePressed : kStateHot;
                    return kStateNormal;
                };
                QRect upRect = subControlRect(CC_SpinBox, option, SC_SpinBoxUp, widget);
                QRect downRect = subControlRect(CC_SpinBox, option, SC_SpinBoxDown, widget);
                skin_->DrawStyle(
                    *painter, *up,
                    arrowState(SC_SpinBoxUp, spin->stepEnabled & QAbstractSpinBox::StepUpEnabled),
                    upRect);
                if (down)
                    skin_->DrawStyle(
                        *painter, *down,
                        arrowState(SC_SpinBoxDown,
                                   spin->stepEnabled & QAbstractSpinBox::StepDownEnabled),
                        downRect);
                return;
            }
            break;
        case CC_Slider:
            if (const SkinStyle* thumb = StyleFor("SliderTmb")) {
                auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
                if (!slider) break;
                QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
                QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
                // The track is a line centred in the groove, as tall as the track's picture, or 4
                // pixels tall without one. The thumb is drawn after the track so it covers it.
                if (const SkinStyle* track = StyleFor("SliderTrack")) {
                    QSize size = PictureSize(track);
                    int height = size.isValid() ? size.height() : 4;
                    QRect line(groove.left(), groove.center().y() - height / 2, groove.width(),
                               height);
                    skin_->DrawStyle(*painter, *track,
                                     option->state & State_Enabled ? kStateNormal : kStateDisabled,
                                     line);
                }
                size_t state = !(option->state & State_Enabled) ? kStateDisabled
                               : (slider->activeSubControls & SC_SliderHandle)
                                   ? ((option->state & State_Sunken) ? kStatePressed : kStateHot)
                                   : kStateNormal;
                skin_->DrawStyle(*painter, *thumb, state, handle);
                // The slider's focus frame surrounds the whole control, not just the thumb.
                if (option->state & State_HasFocus)
                    skin_->DrawFocus(*painter, *thumb, option->rect);
                return;
            }
            break;
        case CC_GroupBox:
            // Group boxes use only colours from their control entry. The frame falls back to the
            // palette's Mid colour, and the title falls back to WindowText.
            if (const XmlNode* box = skin_->Control("GroupBox")) {
                auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
                if (!group) break;
                QFontMetrics metrics(painter->font());
                int textWidth = metrics.horizontalAdvance(group->text);
                int top = metrics.height() / 2;
                QColor frame = skin_->Color(box->GetAttributeInt("FrameColorID", -1))
                                   .value_or(option->palette.color(QPalette::Mid));
                QColor title = skin_->Color(box->GetAttributeInt("TitleColorID", -1))
                                   .value_or(option->palette.color(QPalette::WindowText));
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(frame);
                // The frame starts half a text line down, so its top line runs through the middle
                // of the title. The half-pixel offsets put the one-pixel antialiased line on whole
                // pixels.
                painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, top + 0.5, -0.5, -0.5),
                                         3, 3);
                QRect titleRect(option->rect.left() + 6, option->rect.top(), textWidth + 6,
                                metrics.height());
                // Filling the title's rectangle with the window colour hides the part of the frame
                // line under the text.
                painter->fillRect(titleRect, option->palette.color(QPalette::Window));
                painter->setPen(title);
                painter->drawText(titleRect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  group->text);
                painter->restore();
                return;
            }
            break;
        default:
            break;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace corvane::ui
