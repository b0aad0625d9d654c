#pragma once
// CUIEdit: a one-line edit drawn with the skin's "Controls\EditBox": the state's picture of its
// "Styles" as the frame (normal, hot, -, disabled, focused), "BackColorID" behind the text, the
// text inside the style's content margins. Without a skin it is a plain edit.

#include "CORVANE/ui/skin/Skin.h"

#include <QLineEdit>

namespace corvane::ui {

class CUIEdit : public QLineEdit {
public:
    explicit CUIEdit(const Skin* skin, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Skin* skin_;
};

// The skinned frame and background of an edit field over `target`; false when the skin has no
// edit style (the caller then draws its own). Shared by every control with an edit field.
bool DrawSkinnedEditFrame(QPainter& painter, const Skin& skin, const QRect& target, bool enabled,
                          bool focused, bool hot);

} // namespace corvane::ui
