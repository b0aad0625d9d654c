/*
 * Skins a QMenu by installing MenuStyle, a proxy over Fusion. It changes item and separator
 * heights, the menu's background and frame, and how each item is drawn. The menu creates this
 * style only when the skin has a Menu control. It owns the style in style_ and detaches it in its
 * destructor. The style holds the skin by reference, so the skin must outlive the menu.
 */
#include "CORVANE/ui/controls/UIMenu.h"

#include "CORVANE/ui/dialog/Fonts.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace corvane::ui {

namespace {

class MenuStyle : public QProxyStyle {
public:
    MenuStyle(const Skin& skin, QStyle* base) : QProxyStyle(base), skin_(skin) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Only menu item sizes change; all other contents keep the base style's size.
        if (type != CT_MenuItem) return result;
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            int height = skin_.ControlInt("Menu", "SeparatorHeight", -1);
            // A separator height of 0 is accepted, while an item height must be above 0; a
            // negative value, including the default -1, keeps the base size.
            if (height >= 0) result.setHeight(height);
        } else {
            int height = skin_.ControlInt("Menu", "ItemHeight", -1);
            if (height > 0) result.setHeight(height);
        }
        return result;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            // Panel and frame are skinned only when the skin gives a back colour; otherwise both
            // go to the base style. The frame uses FrameColorID, or gray if that is absent.
            if (auto back = skin_.ControlColor("Menu", "BackColorID")) {
                if (element == PE_PanelMenu)
                    painter->fillRect(option->rect, *back);
                else {
                    painter->setPen(skin_.ControlColor("Menu", "FrameColorID").value_or(Qt::gray));
                    // The rectangle shrinks by one pixel at right and bottom, so the one-pixel
                    // outline stays inside option->rect.
                    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                }
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const SkinStyle* style = skin_.ControlStyle("Menu");
        // Anything but a menu item, or any item under a skin without a Menu style, is drawn by the
        // base style.
        if (element != CE_MenuItem || !item || !style) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            int y = item->rect.center().y();
            painter->setPen(skin_.ControlColor("Menu", "SeparatorColorID").value_or(Qt::gray));
            // A separator is one line across the middle, 4 pixels in from each side.
            painter->drawLine(item->rect.left() + 4, y, item->rect.right() - 4, y);
            return;
        }
        bool enabled = item->state & State_Enabled;
        bool hot = enabled && (item->state & State_Selected);
        size_t state = !enabled ? kStateDisabled : hot ? kStateHot : kStateNormal;
        // Only the hot item gets a picture; normal and disabled items rest on whatever the panel
        // drew.
        if (hot) skin_.DrawStyle(*painter, *style, state, item->rect);
        painter->save();
        painter->setFont(skin_.StateFont(*style, state, item->font));
        painter->setPen(skin_.StateColor(*style, state, item->palette.color(QPalette::Text)));
        QRect text = item->rect.marginsRemoved(style->contentMargins.toMargins());
        // Only the text before the first tab is drawn, so any shortcut text after a tab is
        // dropped.
        QString label = item->text.section(QLatin1Char('\t'), 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label);
        painter->restore();
    }

private:
    const Skin& skin_;
};

} // namespace

CUIMenu::CUIMenu(const Skin* skin, QWidget* parent) : QMenu(parent), skin_(skin) {
    setFont(DialogFont());
    if (skin_ && skin_->Control("Menu")) {
        // Only menus whose skin has a Menu control get the custom style; all others keep the
        // application style.
        style_ = std::make_unique<MenuStyle>(*skin_, QStyleFactory::create("Fusion"));
        setStyle(style_.get());
    }
}

CUIMenu::~CUIMenu() {
    // The menu must stop using its style before the style goes.
    setStyle(nullptr);
}

int CUIMenu::ItemHeight() const {
    // Returns -1 without a skin, and otherwise whatever the skin gives, with -1 as the default.
    return skin_ ? skin_->ControlInt("Menu", "ItemHeight", -1) : -1;
}

int CUIMenu::SeparatorHeight() const {
    return skin_ ? skin_->ControlInt("Menu", "SeparatorHeight", -1) : -1;
}

} // namespace corvane::ui
