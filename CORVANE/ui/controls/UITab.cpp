/*
 * A QTabBar that sizes and paints every tab itself when the skin has a Tab control, and otherwise
 * leaves both to QTabBar. TabFont serves both sizing and painting, so each state is measured and
 * drawn in the same font.
 */
#include "CORVANE/ui/controls/UITab.h"

#include <QPainter>

namespace corvane::ui {

CUITab::CUITab(const Skin* skin, QWidget* parent) : QTabBar(parent), skin_(skin) {
    setDrawBase(false);
    setExpanding(false);
}

QFont CUITab::TabFont(bool active) const {
    if (Skinned())
        if (const QFont* f =
                skin_->Font(skin_->ControlInt("Tab", active ? "FontActive" : "FontPassive", -1)))
            return *f;
    return font();
}

QSize CUITab::tabSizeHint(int index) const {
    if (!Skinned()) return QTabBar::tabSizeHint(index);
    // Room for the wider of the two fonts, so a tab keeps its size when it becomes current.
    QFontMetrics active(TabFont(true)), passive(TabFont(false));
    int width = std::max(active.horizontalAdvance(tabText(index)),
                         passive.horizontalAdvance(tabText(index)));
    int height = std::max(active.height(), passive.height());
    // Adds 24 pixels of width and 10 of height to the text: a 60-pixel caption in fonts 13 and 15
    // pixels high gives 84 by 25.
    return QSize(width + 24, height + 10);
}

void CUITab::paintEvent(QPaintEvent* event) {
    if (!Skinned()) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    int margin = skin_->ControlInt("Tab", "Margin", 4);
    for (int i = 0; i < count(); ++i) {
        bool active = i == currentIndex();
        QRect tab = tabRect(i);
        int picture = skin_->ControlInt("Tab", active ? "BitmapActive" : "BitmapPassive", -1);
        // A picture takes precedence over a brush; with neither, only the text is drawn.
        if (skin_->Picture(picture)) {
            skin_->DrawNineGrid(painter, picture, tab, QMargins(margin, margin, margin, margin),
                                Sizing::Stretch);
        } else if (auto brush = skin_->Color(
                       skin_->ControlInt("Tab", active ? "BrushActive" : "BrushPassive", -1))) {
            painter.fillRect(tab, *brush);
        }
        painter.setFont(TabFont(active));
        // The text colour comes from the palette, not the skin, using its Disabled group for a
        // disabled tab.
        painter.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(tab, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
        // Only the current tab, and only while the bar has focus, gets a dotted rectangle in the
        // skin's focus colour.
        if (active && hasFocus()) {
            painter.save();
            QPen pen(skin_->FocusColor(), 1, Qt::DotLine);
            painter.setPen(pen);
            painter.drawRect(tab.adjusted(3, 3, -4, -4));
            painter.restore();
        }
    }
}

} // namespace corvane::ui
