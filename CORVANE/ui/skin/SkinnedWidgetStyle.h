#pragma once
// The widget style of the dialogs: standard controls (push buttons, drop-down lists and their
// pop-up lists, spin boxes, sliders, progress bars, group boxes, edit frames, focus frames) drawn
// with the skin's "Controls" entries, and the skin's "Palette" colours. A control kind without
// an entry draws as the plain style does; an entry that names a missing picture draws nothing
// for that part. Without a skin this is the plain style, except that password fields show "*".

#include "CORVANE/ui/skin/Skin.h"

#include <QProxyStyle>

namespace corvane::ui {

class SkinnedWidgetStyle : public QProxyStyle {
public:
    explicit SkinnedWidgetStyle(const Skin* skin);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    // The state entry of a style that a control's option state selects.
    static size_t StateOf(const QStyleOption& option, bool focusedState = true);
    const SkinStyle* StyleFor(std::string_view control, std::string_view key = "Styles") const;
    QSize PictureSize(const SkinStyle* style) const;

    const Skin* skin_;
};

} // namespace corvane::ui
