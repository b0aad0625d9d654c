#pragma once
// CCheckBox: a check box or radio button drawn with the skin's "Controls\Checkbox" or
// "Controls\Radio" style: the state's picture at the left (normal, hot, pressed, disabled), the
// checked picture ("CheckedID", else the last state's) when checked, the text in the state's
// colour after it, and the dotted focus frame around the text. Without a skin, or without the
// style, it draws as a plain check box or radio button.

#include "CORVANE/ui/skin/Skin.h"

#include <QAbstractButton>

namespace corvane::ui {

class CCheckBox : public QAbstractButton {
public:
    enum class Kind { CheckBox, Radio };

    CCheckBox(const Skin* skin, Kind kind, const QString& text, QWidget* parent = nullptr);

    Kind ButtonKind() const { return kind_; }
    QSize sizeHint() const override;
    // Room the text needs beside the picture, for checks that texts fit their controls.
    int TextOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const SkinStyle* SkinnedStyle() const;
    size_t State() const;

    const Skin* skin_;
    Kind kind_;
    bool hot_ = false;
};

} // namespace corvane::ui
