#pragma once
// CUIListCtrl: a report list (rows of columns, one selected row) drawn with the skin's
// "Controls\ListCtrl": the row pictures of its "Styles" (normal, hot, selected, disabled), the
// grid lines in "VertColorID" (between columns) and "HorizColorID" (between rows), text in the
// state's colour. Without a skin it is a plain list with grid lines.

#include "CORVANE/ui/skin/Skin.h"

#include <QTreeWidget>

namespace corvane::ui {

class CUIListCtrl : public QTreeWidget {
public:
    explicit CUIListCtrl(const Skin* skin, QWidget* parent = nullptr);

    const Skin* GetSkin() const { return skin_; }
    QColor VerticalLineColor() const;
    QColor HorizontalLineColor() const;

    // The row's item data (an integer kept with the first column); -1 for none.
    static int ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, int data);

private:
    const Skin* skin_;
};

} // namespace corvane::ui
