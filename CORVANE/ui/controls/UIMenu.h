#pragma once
// CUIMenu: a pop-up menu drawn with the skin's "Controls\Menu": items "ItemHeight" pixels high,
// separators "SeparatorHeight" pixels high, the item pictures of its "Styles" (normal, hot, -,
// disabled) with the state's font and colour, and "BackColorID" behind everything. Without a
// skin it is a plain menu.

#include "CORVANE/ui/skin/Skin.h"

#include <QMenu>
#include <memory>

namespace corvane::ui {

class CUIMenu : public QMenu {
public:
    explicit CUIMenu(const Skin* skin, QWidget* parent = nullptr);
    ~CUIMenu() override;

    int ItemHeight() const;
    int SeparatorHeight() const;

private:
    const Skin* skin_;
    std::unique_ptr<QStyle> style_;
};

} // namespace corvane::ui
