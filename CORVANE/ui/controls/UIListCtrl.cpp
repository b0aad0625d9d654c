/*
 * A single-selection QTreeWidget used as a report list, whose cells are painted by
 * SkinnedRowDelegate. On every paint the delegate asks the list for its skin and its two grid-line
 * colours. With a ListCtrl style, the delegate paints the state's row picture, font and colour
 * itself. Without one, it defers to QStyledItemDelegate. Either way, it then adds the grid lines.
 * Each row keeps one integer in column 0 under Qt::UserRole.
 */
#include "CORVANE/ui/controls/UIListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace corvane::ui {

namespace {

// Draws each cell: the row picture of its state, the text, and the grid lines at its right
// and bottom edges.
class SkinnedRowDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the list, so the list deletes it.
    explicit SkinnedRowDelegate(CUIListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Skin* skin = list_->GetSkin();
        const SkinStyle* style = skin ? skin->ControlStyle("ListCtrl") : nullptr;
        if (!style) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            // A selected row uses the pressed picture; disabled wins over selected, and selected
            // wins over hover.
            size_t state = !(option.state & QStyle::State_Enabled)    ? kStateDisabled
                           : (option.state & QStyle::State_Selected)  ? kStatePressed
                           : (option.state & QStyle::State_MouseOver) ? kStateHot
                                                                      : kStateNormal;
            // The row picture spans the whole row: each cell draws its part of it.
            QRect row(0, option.rect.top(), list_->viewport()->width(), option.rect.height());
            painter->save();
            painter->setClipRect(option.rect);
            // The row picture is drawn across the full viewport width and clipped to this cell.
            // With two 150-pixel columns in a 300-pixel row, each cell draws the whole picture but
            // keeps only its own half, so the halves join into one picture.
            skin->DrawStyle(*painter, *style, state, row);
            painter->restore();
            painter->save();
            painter->setFont(skin->StateFont(*style, state, option.font));
            painter->setPen(skin->StateColor(*style, state, option.palette.color(QPalette::Text)));
            QRect text = option.rect.marginsRemoved(style->contentMargins.toMargins());
            // Text too wide for the cell's content area is cut with an ellipsis at the right.
            QString shown = painter->fontMetrics().elidedText(index.data().toString(),
                                                              Qt::ElideRight, text.width());
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
            painter->restore();
        }
        // Grid lines are drawn in both branches, after the cell, along its bottom and right edges.
        painter->save();
        painter->setPen(list_->HorizontalLineColor());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->setPen(list_->VerticalLineColor());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const Skin* skin = list_->GetSkin();
        if (const SkinStyle* style = skin ? skin->ControlStyle("ListCtrl") : nullptr) {
            // A row is at least one text line plus the style's top and bottom content margins,
            // with the sum truncated; a 13-pixel font with margins 4 and 4 gives 21 pixels.
            int margins =
                static_cast<int>(style->contentMargins.top() + style->contentMargins.bottom());
            size.setHeight(std::max(size.height(), option.fontMetrics.height() + margins));
        }
        return size;
    }

private:
    CUIListCtrl* list_;
};

} // namespace

CUIListCtrl::CUIListCtrl(const Skin* skin, QWidget* parent) : QTreeWidget(parent), skin_(skin) {
    setRootIsDecorated(false);
    // Uniform row heights let the view take every row's height from a single row.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setItemDelegate(new SkinnedRowDelegate(this));
    setColumnCount(1);
    header()->setStretchLastSection(false);
}

QColor CUIListCtrl::VerticalLineColor() const {
    if (skin_)
        if (auto color = skin_->ControlColor("ListCtrl", "VertColorID")) return *color;
    // Without a skin or without the colour key, both grid colours fall back to the palette's
    // Midlight.
    return palette().color(QPalette::Midlight);
}

QColor CUIListCtrl::HorizontalLineColor() const {
    if (skin_)
        if (auto color = skin_->ControlColor("ListCtrl", "HorizColorID")) return *color;
    return palette().color(QPalette::Midlight);
}

int CUIListCtrl::ItemData(const QTreeWidgetItem* item) {
    // A null item gives -1; an item never given data gives 0, since an empty QVariant converts to
    // 0.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CUIListCtrl::SetItemData(QTreeWidgetItem* item, int data) {
    // item must not be null.
    item->setData(0, Qt::UserRole, data);
}

} // namespace corvane::ui
