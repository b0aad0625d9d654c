#pragma once
// CUITab: a row of tabs drawn with the skin's "Controls\Tab": the current tab with
// "BitmapActive" (a picture id, drawn as a nine-grid with "Margin" pixels) or else "BrushActive"
// (a colour id) and its text in "FontActive" (a font index), the other tabs with the
// "...Passive" keys. Without a skin it is a plain tab bar.

#include "CORVANE/ui/skin/Skin.h"

#include <QTabBar>

namespace corvane::ui {

class CUITab : public QTabBar {
public:
    explicit CUITab(const Skin* skin, QWidget* parent = nullptr);

    // The font a tab's text is drawn with.
    QFont TabFont(bool active) const;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Skinned() const { return skin_ && skin_->Control("Tab"); }

    const Skin* skin_;
};

} // namespace corvane::ui
