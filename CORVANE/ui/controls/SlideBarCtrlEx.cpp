/*
 * Implements the explorer bar. Create reads the description and seeds one GroupState and one item
 * list per group. Layout then turns expansion, animation percent, scroll position and width into
 * header, body and item rectangles in scrolled widget coordinates. Painting, hit testing and
 * keyboard focus all read those rectangles, so every change to these inputs goes through Layout
 * and then update. The mouse works through pressed_ and hot_, the keyboard through focus_ and
 * FocusOrder. Item commands go synchronously to the registered main window, or else to the bar's
 * top-level window.
 */
#include "CORVANE/ui/controls/SlideBarCtrlEx.h"

#include "CORVANE/ui/skin/NineGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace corvane::ui {

namespace {

QPointer<QWidget>& MainWindowSlot() {
    // A QPointer clears itself when its widget is destroyed, so ApplicationMainWindow then returns
    // null and SendCommand falls back to window().
    static QPointer<QWidget> window;
    return window;
}

constexpr int kIconSpacing = 4;     // between an icon and its text
constexpr int kSmoothLineStep = 10; // pixels per scroll line when "DescreetPos" is 0

} // namespace

QWidget* ApplicationMainWindow() {
    return MainWindowSlot().data();
}

void SetApplicationMainWindow(QWidget* window) {
    MainWindowSlot() = window;
}

CSlideBarCtrlEx::CSlideBarCtrlEx(const Skin* skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    timer_.setSingleShot(false);
    // The timer repeats until OnTimer or ToggleGroup stops it; its interval is set in Create.
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kAnimationTimer); });
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // Layout sets the value with signals blocked, so only user moves of the thumb reach
        // Scroll.
        if (value != scrollPosition_) Scroll(ScrollCode::ThumbPosition, value);
    });
}

void CSlideBarCtrlEx::Create(const QRect& rect, const XmlNode* texts, const XmlNode* skinElement) {
    description_ = ReadSlideBarDescription(texts, skinElement);
    // Expanded groups start fully shown (100) and collapsed ones hidden (0); items_ gets one list
    // per group for Layout to fill.
    state_.assign(description_.groups.size(), GroupState{});
    for (size_t g = 0; g < state_.size(); ++g) {
        state_[g].expanded = description_.groups[g].expanded;
        state_[g].percent = state_[g].expanded ? 100 : 0;
    }
    items_.assign(description_.groups.size(), {});
    // A negative "ChangeInterval" becomes 0.
    timer_.setInterval(std::max(0, description_.changeInterval));
    setGeometry(rect);
    Layout();
    update();
}

QRect CSlideBarCtrlEx::RecalcLayout(const QRect& available) {
    // Example: available (0,0,800,600) and a width of 200 put the bar at x 0 to 199 and return
    // (200,0,600,600); a width of 1000 is cut to 800 and leaves a rectangle 0 wide.
    int width = std::clamp(description_.window.width, 0, available.width());
    setGeometry(available.left(), available.top(), width, available.height());
    // A hidden bar gets its resize event only when shown; the layout is needed now.
    Layout();
    update();
    return QRect(available.left() + width, available.top(), available.width() - width,
                 available.height());
}

int CSlideBarCtrlEx::GroupIndex(int groupId) const {
    // The first group with the id wins; -1 when none has it, which the callers below treat as a
    // no-op or false.
    for (size_t g = 0; g < description_.groups.size(); ++g)
        if (description_.groups[g].id == groupId) return static_cast<int>(g);
    return -1;
}

void CSlideBarCtrlEx::SetItemChecked(int groupId, int position, bool checked) {
    int g = GroupIndex(groupId);
    if (g < 0) return;
    auto& items = description_.groups[g].items;
    if (position < 0 || position >= static_cast<int>(items.size())) return;
    // Only repainted, not laid out again: ItemIconOf reads this flag when painting.
    items[position].checked = checked;
    update();
}

bool CSlideBarCtrlEx::IsItemChecked(int groupId, int position) const {
    int g = GroupIndex(groupId);
    if (g < 0) return false;
    const auto& items = description_.groups[g].items;
    return position >= 0 && position < static_cast<int>(items.size()) && items[position].checked;
}

const SlideBarFont* CSlideBarCtrlEx::FontOf(int index) const {
    auto it = description_.fonts.find(index);
    // Null makes callers fall back to the widget's font and palette.
    return it == description_.fonts.end() ? nullptr : &it->second;
}

const SkinPicture* CSlideBarCtrlEx::PictureOf(int index) const {
    return skin_ && index >= 0 ? skin_->BarPicture(index) : nullptr;
}

int CSlideBarCtrlEx::ItemIconOf(const SlideBarGroup& group, const SlideBarItem& item) const {
    // A group that sets either check icon overrides every item's own icon, so a group with only a
    // checked icon gives unchecked items -1 and thus no picture.
    if (group.checkedIcon >= 0 || group.uncheckedIcon >= 0)
        return item.checked ? group.checkedIcon : group.uncheckedIcon;
    return item.icon;
}

QRect CSlideBarCtrlEx::MeasureItem(const SlideBarItem& item, int left, int top, int right,
                                   bool withIcon) const {
    const SlideBarFont* font = FontOf(item.normalFont);
    QFontMetrics metrics(font ? font->font : this->font());
    int available = std::max(0, right - left);
    // Multi-line captions wrap within the available width; single-line ones are cut to it, and
    // paintEvent elides them.
    if (item.multiLine) {
        QRect bound =
            metrics.boundingRect(QRect(left, top, available, 10000),
                                 Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.caption);
        return QRect(left, top, std::min(bound.width(), available), bound.height());
    }
    (void)withIcon;
    int width = std::min(metrics.horizontalAdvance(item.caption), available);
    return QRect(left, top, width, metrics.height());
}

int CSlideBarCtrlEx::BodyHeight(const SlideBarGroup& group, int width) const {
    const SlideBarMargins& m = group.body.margins;
    // Must follow the same per-item sums as Layout. Example: content margins 4 and 4, and two
    // items with margin 2, text 16 high and icon 20 high give 8 + 22 + 22 = 52.
    int height = m.topContent + m.bottomContent;
    for (const auto& item : group.items) {
        if (!item.visible) continue;
        const SkinPicture* icon = PictureOf(ItemIconOf(group, item));
        int left = m.leftContent + item.horizontalMargin +
                   (icon ? icon->Size().width() + kIconSpacing : 0);
        QRect text = MeasureItem(item, left, 0, width - m.rightContent, icon != nullptr);
        height += item.verticalMargin + std::max(text.height(), icon ? icon->Size().height() : 0);
    }
    return height;
}

void CSlideBarCtrlEx::Layout() {
    const SlideBarWindow& window = description_.window;
    // One layout pass for a given scroll-bar width: y runs in unscrolled content coordinates, and
    // each stored rectangle subtracts scrollPosition_. The pass returns the content height, bottom
    // margin included.
    auto lay = [&](int scrollBarWidth) {
        const int left = window.margins.leftContent;
        const int right = width() - window.margins.rightContent - scrollBarWidth;
        int y = window.margins.topContent;
        bool any = false;
        for (size_t g = 0; g < description_.groups.size(); ++g) {
            const SlideBarGroup& group = description_.groups[g];
            GroupState& st = state_[g];
            items_[g].assign(group.items.size(), ItemLayout{});
            // Hidden groups keep empty rectangles and empty item layouts, so they are neither
            // painted nor hit.
            st.header = st.body = QRect();
            if (!group.visible) continue;
            if (any) y += window.verticalMargin;
            any = true;
            const SlideBarHeader& header =
                st.expanded ? group.expandedHeader : group.collapsedHeader;
            st.header = QRect(left, y - scrollPosition_, right - left, header.captionHeight);
            y += header.captionHeight;
            if (!st.expanded) continue; // a collapsed group shows no body at once
            st.fullBody = BodyHeight(group, right - left);
            // Example: a 52-pixel body at 40 percent shows 52 * 40 / 100 = 20 pixels. When not
            // animating, percent is ignored and the whole body shows.
            int shown = st.animating ? st.fullBody * st.percent / 100 : st.fullBody;
            st.body = QRect(left, y - scrollPosition_, right - left, shown);
            const SlideBarMargins& m = group.body.margins;
            int itemTop = y + m.topContent;
            for (size_t i = 0; i < group.items.size(); ++i) {
                const SlideBarItem& item = group.items[i];
                if (!item.visible) continue;
                itemTop += item.verticalMargin;
                const SkinPicture* icon = PictureOf(ItemIconOf(group, item));
                QSize iconSize = icon ? icon->Size() : QSize(0, 0);
                int x = left + m.leftContent + item.horizontalMargin;
                int textLeft = x + (icon ? iconSize.width() + kIconSpacing : 0);
                QRect text =
                    MeasureItem(item, textLeft, 0, right - m.rightContent, icon != nullptr);
                int row = std::max(text.height(), iconSize.height());
                // Text and icon are centred in a row as tall as the taller of the two.
                text.moveTop(itemTop + (row - text.height()) / 2 - scrollPosition_);
                QRect iconRect =
                    icon ? QRect(x, itemTop + (row - iconSize.height()) / 2 - scrollPosition_,
                                 iconSize.width(), iconSize.height())
                         : QRect();
                // Only what the (possibly growing) body shows can be hit.
                items_[g][i] = ItemLayout{text & st.body, iconRect & st.body};
                itemTop += row;
            }
            y += shown;
        }
        return y + window.margins.bottomContent;
    };
    // A first pass without a bar decides whether one is needed; the second pass narrows the
    // content by the bar's width, which can wrap text further and change the height.
    contentHeight_ = lay(0);
    bool needsBar = contentHeight_ > height();
    if (needsBar) {
        int barWidth = scrollBar_->sizeHint().width();
        contentHeight_ = lay(barWidth);
        scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
    }
    // A bar that is itself hidden keeps the scroll bar hidden.
    scrollBar_->setVisible(needsBar && isVisible());
    int maximum = ScrollMaximum();
    // The position must stay within the new maximum, for instance after a group collapses, and the
    // rectangles are recomputed for the clamped offset.
    if (scrollPosition_ > maximum) {
        scrollPosition_ = maximum;
        lay(needsBar ? scrollBar_->sizeHint().width() : 0);
    }
    // Keeps setValue from calling back into Scroll through valueChanged.
    QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(0, maximum);
    scrollBar_->setPageStep(std::max(1, height()));
    scrollBar_->setSingleStep(LineStep());
    scrollBar_->setValue(scrollPosition_);
}

int CSlideBarCtrlEx::ScrollMaximum() const {
    // 0 when the content fits; example: 900 of content in a bar 300 high gives 600.
    return std::max(0, contentHeight_ - height());
}

int CSlideBarCtrlEx::LineStep() const {
    if (description_.window.descreetPos == 0) return kSmoothLineStep;
    // With discrete positions, a line is one collapsed-header height, taken from the description's
    // shared collapsedHeader and at least 1.
    return std::max(1, description_.collapsedHeader.captionHeight);
}

void CSlideBarCtrlEx::Scroll(ScrollCode code, int thumbPosition) {
    const int maximum = ScrollMaximum();
    int position = scrollPosition_;
    switch (code) {
    case ScrollCode::LineUp:
        position -= LineStep();
        break;
    case ScrollCode::LineDown:
        position += LineStep();
        break;
    case ScrollCode::PageUp:
        position -= height();
        break;
    case ScrollCode::PageDown:
        position += height();
        break;
    case ScrollCode::Top:
        position = 0;
        break;
    case ScrollCode::Bottom:
        position = maximum;
        break;
    case ScrollCode::ThumbPosition:
        position = thumbPosition;
        break;
    }
    // Example: max 600, PageDown from 500 with a height of 300 gives 800, clamped to 600. An
    // unchanged position returns early and skips the relayout.
    position = std::clamp(position, 0, maximum);
    if (position == scrollPosition_) return;
    scrollPosition_ = position;
    Layout();
    update();
}

void CSlideBarCtrlEx::ToggleGroup(int group) {
    // Indexes out of range are ignored; the index is a position in the groups, not an id.
    if (group < 0 || group >= GroupCount()) return;
    GroupState& st = state_[group];
    st.expanded = !st.expanded;
    // Collapsing takes effect at once, because Layout gives a collapsed group no body; only
    // expanding with animation starts at 0 percent and grows.
    st.percent = 0;
    st.animating = false;
    if (st.expanded && description_.useAnimation) {
        st.animating = true;
        animating_ = true;
        timer_.start();
    } else if (animating_ && std::none_of(state_.begin(), state_.end(),
                                          [](const GroupState& s) { return s.animating; })) {
        timer_.stop();
        animating_ = false;
    }
    Layout();
    update();
}

void CSlideBarCtrlEx::OnTimer(int timerId) {
    if (timerId != kAnimationTimer) return;
    // A step of 0 or less would never arrive: such a bar shows the whole body at the next tick.
    const int step = description_.changePercent > 0 ? description_.changePercent : 100;
    bool moving = false;
    for (GroupState& st : state_) {
        if (!st.animating) continue;
        if (st.expanded) {
            st.percent = std::min(100, st.percent + step);
            st.animating = st.percent < 100;
        } else {
            st.percent = std::max(0, st.percent - step);
            st.animating = st.percent > 0;
        }
        moving = moving || st.animating;
    }
    // The timer stops on the first tick in which no group is still moving.
    if (!moving) {
        timer_.stop();
        animating_ = false;
    }
    Layout();
    update();
}

QRect CSlideBarCtrlEx::HeaderRect(int group) const {
    // These accessors do no bounds check: group and item must be valid indexes.
    return state_[group].header;
}

QRect CSlideBarCtrlEx::BodyRect(int group) const {
    return state_[group].body;
}

QRect CSlideBarCtrlEx::HeaderCaptionRect(int group) const {
    const SlideBarGroup& g = description_.groups[group];
    const GroupState& st = state_[group];
    const SlideBarHeader& header = st.expanded ? g.expandedHeader : g.collapsedHeader;
    // Left edge: content margin, then the state's icon width, then the header's horizontal margin.
    // Right edge: content margin, then the button width and spacing.
    int left = st.header.left() + header.margins.leftContent;
    if (const SkinPicture* icon = PictureOf(st.expanded ? g.expandedIcon : g.collapsedIcon))
        left += icon->Size().width();
    left += header.horizontalMargin;
    int right = st.header.right() - header.margins.rightContent;
    if (const SkinPicture* button = PictureOf(st.expanded ? g.collapseButton : g.expandButton))
        right -= button->Size().width() + kIconSpacing;
    // +1 because QRect::right() is inclusive; the width is never negative.
    return QRect(left, st.header.top(), std::max(0, right - left + 1), st.header.height());
}

QRect CSlideBarCtrlEx::ItemTextRect(int group, int item) const {
    return items_[group][item].text;
}

QRect CSlideBarCtrlEx::ItemIconRect(int group, int item) const {
    return items_[group][item].icon;
}

CSlideBarCtrlEx::Hit CSlideBarCtrlEx::HitTest(const QPoint& point) const {
    for (size_t g = 0; g < state_.size(); ++g) {
        // Within each group, the header is tested before the body.
        if (state_[g].header.contains(point))
            return Hit{Hit::Kind::Header, static_cast<int>(g), -1};
        // Items are tested only inside the shown body, and inactive or hidden items are never hit.
        if (!state_[g].body.contains(point)) continue;
        const auto& group = description_.groups[g];
        for (size_t i = 0; i < items_[g].size(); ++i) {
            const ItemLayout& item = items_[g][i];
            if (!group.items[i].visible || !group.items[i].active) continue;
            if (item.text.contains(point) || item.icon.contains(point))
                return Hit{Hit::Kind::Item, static_cast<int>(g), static_cast<int>(i)};
        }
    }
    return {};
}

void CSlideBarCtrlEx::SendCommand(int group, int item) {
    const SlideBarItem& entry = description_.groups[group].items[item];
    QWidget* target = ApplicationMainWindow();
    if (!target) target = window();
    ExplorerBarCommandEvent command(entry.command, entry.param);
    // sendEvent delivers synchronously: the command is handled before the click handling returns.
    QCoreApplication::sendEvent(target, &command);
}

void CSlideBarCtrlEx::Press(const Hit& hit) {
    if (hit.kind == Hit::Kind::Header)
        ToggleGroup(hit.group);
    else if (hit.kind == Hit::Kind::Item)
        SendCommand(hit.group, hit.item);
}

void CSlideBarCtrlEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    pressed_ = HitTest(event->position().toPoint());
    // A press on an element also moves keyboard focus to it; a press on empty space leaves focus_
    // alone.
    if (pressed_.kind != Hit::Kind::None) focus_ = pressed_;
    update();
}

void CSlideBarCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // pressed_ is cleared before any action, so the repaint no longer shows the element as
    // pressed.
    Hit pressed = pressed_;
    pressed_ = {};
    // Qt lets the mouse go when the button is released; the bar repaints, then acts.
    update();
    // A click counts only when the release falls on the same header or item as the press.
    if (pressed.kind != Hit::Kind::None && HitTest(event->position().toPoint()) == pressed)
        Press(pressed);
}

void CSlideBarCtrlEx::SetHot(const Hit& hit) {
    if (hit == hot_) return;
    hot_ = hit;
    // The hand cursor shows over anything clickable.
    setCursor(hit.kind == Hit::Kind::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void CSlideBarCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    SetHot(HitTest(event->position().toPoint()));
}

void CSlideBarCtrlEx::leaveEvent(QEvent*) {
    // Leaving the bar clears the hot element and restores the arrow cursor.
    SetHot({});
}

void CSlideBarCtrlEx::wheelEvent(QWheelEvent* event) {
    // A delta of less than 40 either way scrolls nothing; negative deltas scroll down.
    int lines = event->angleDelta().y() / 40; // three lines a notch
    for (int i = 0; i < std::abs(lines); ++i)
        Scroll(lines > 0 ? ScrollCode::LineUp : ScrollCode::LineDown);
    event->accept();
}

std::vector<CSlideBarCtrlEx::Hit> CSlideBarCtrlEx::FocusOrder() const {
    std::vector<Hit> order;
    for (size_t g = 0; g < description_.groups.size(); ++g) {
        const auto& group = description_.groups[g];
        if (!group.visible) continue;
        order.push_back(Hit{Hit::Kind::Header, static_cast<int>(g), -1});
        // A collapsed group contributes only its header; an expanded group's items count even
        // while its body is still growing.
        if (!state_[g].expanded) continue;
        for (size_t i = 0; i < group.items.size(); ++i)
            if (group.items[i].visible && group.items[i].active)
                order.push_back(Hit{Hit::Kind::Item, static_cast<int>(g), static_cast<int>(i)});
    }
    return order;
}

void CSlideBarCtrlEx::keyPressEvent(QKeyEvent* event) {
    std::vector<Hit> order = FocusOrder();
    if (order.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto current = std::find(order.begin(), order.end(), focus_);
    // -1 when focus_ is not in the order, for instance when its group has collapsed; Up and Down
    // from -1 both land on the first element.
    int index = current == order.end() ? -1 : static_cast<int>(current - order.begin());
    switch (event->key()) {
    case Qt::Key_Up:
        index = std::max(0, index - 1);
        break;
    case Qt::Key_Down:
        index = std::min(static_cast<int>(order.size()) - 1, index + 1);
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = static_cast<int>(order.size()) - 1;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (index >= 0) Press(order[index]);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left collapses an expanded header and Right expands a collapsed one; on items, or in the
        // other case, the key does nothing but is still accepted.
        if (index >= 0 && order[index].kind == Hit::Kind::Header &&
            state_[order[index].group].expanded == (event->key() == Qt::Key_Left))
            ToggleGroup(order[index].group);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    focus_ = order[std::max(0, index)];
    // Keep the focused element in view.
    QRect shown = focus_.kind == Hit::Kind::Header ? state_[focus_.group].header
                                                   : items_[focus_.group][focus_.item].text;
    // Rectangles are in scrolled coordinates: example, a header at top -30 with the position at
    // 100 scrolls to 70.
    if (shown.top() < 0)
        Scroll(ScrollCode::ThumbPosition, scrollPosition_ + shown.top());
    else if (shown.bottom() >= height())
        Scroll(ScrollCode::ThumbPosition, scrollPosition_ + shown.bottom() - height() + 1);
    update();
    event->accept();
}

void CSlideBarCtrlEx::focusInEvent(QFocusEvent* event) {
    // Keyboard focus entering the bar with nothing focused starts at the first header.
    if (focus_.kind == Hit::Kind::None) {
        std::vector<Hit> order = FocusOrder();
        if (!order.empty()) focus_ = order.front();
    }
    update();
    QWidget::focusInEvent(event);
}

void CSlideBarCtrlEx::focusOutEvent(QFocusEvent* event) {
    // Repaints so the focus frame disappears.
    update();
    QWidget::focusOutEvent(event);
}

void CSlideBarCtrlEx::resizeEvent(QResizeEvent*) {
    // Only relays out; Qt repaints after a resize by itself.
    Layout();
}

void CSlideBarCtrlEx::DrawBackground(QPainter& painter, int picture, const SlideBarMargins& m,
                                     int sizing, const QRect& target) const {
    // Without the picture nothing is drawn, so the parent shows through.
    if (const SkinPicture* p = PictureOf(picture))
        DrawNineGrid(painter, target, *p,
                     QMargins(m.leftSizing, m.topSizing, m.rightSizing, m.bottomSizing),
                     SizingFromCode(sizing));
}

void CSlideBarCtrlEx::DrawFocusFrame(QPainter& painter, const QRect& target) const {
    QPen pen(skin_ ? skin_->FocusColor() : palette().color(QPalette::WindowText), 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the 1-pixel pen stays inside the target.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    painter.restore();
}

void CSlideBarCtrlEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const SlideBarWindow& window = description_.window;
    DrawBackground(painter, window.background, window.margins, window.sizing, rect());
    auto drawPicture = [&](int index, const QRect& target) {
        if (const SkinPicture* p = PictureOf(index)) painter.drawPixmap(target, p->For(ratio));
    };
    for (size_t g = 0; g < description_.groups.size(); ++g) {
        const SlideBarGroup& group = description_.groups[g];
        const GroupState& st = state_[g];
        if (!group.visible) continue;
        const SlideBarHeader& header = st.expanded ? group.expandedHeader : group.collapsedHeader;
        DrawBackground(painter, header.background, header.margins, header.sizing, st.header);
        // Header: icon, caption, and the expand or collapse button at the right.
        const int icon = st.expanded ? group.expandedIcon : group.collapsedIcon;
        if (const SkinPicture* p = PictureOf(icon)) {
            QSize s = p->Size();
            drawPicture(icon,
                        QRect(st.header.left() + header.margins.leftContent,
                              st.header.center().y() - s.height() / 2 + 1, s.width(), s.height()));
        }
        const int button = st.expanded ? group.collapseButton : group.expandButton;
        if (const SkinPicture* b = PictureOf(button)) {
            QSize s = b->Size();
            int right = st.header.right() - header.margins.rightContent;
            drawPicture(button,
                        QRect(right - s.width() + 1, st.header.center().y() - s.height() / 2 + 1,
                              s.width(), s.height()));
        }
        const QRect caption = HeaderCaptionRect(static_cast<int>(g));
        bool hotHeader = hot_.kind == Hit::Kind::Header && hot_.group == static_cast<int>(g);
        // The hot header uses the active font; with no font entry, the widget font and window-text
        // colour are used.
        const SlideBarFont* headerFont = FontOf(hotHeader ? header.activeFont : header.normalFont);
        painter.setFont(headerFont ? headerFont->font : font());
        painter.setPen(headerFont ? headerFont->color : palette().color(QPalette::WindowText));
        painter.drawText(
            caption, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(group.caption, Qt::ElideRight, caption.width()));
        if (hasFocus() && focus_.kind == Hit::Kind::Header && focus_.group == static_cast<int>(g))
            DrawFocusFrame(painter, st.header.adjusted(2, 2, -2, -2));

        // Collapsed, hidden and not yet grown bodies are empty and skip all item drawing.
        if (st.body.isEmpty()) continue;
        painter.save();
        painter.setClipRect(st.body);
        // The background is sized to the full body and clipped to the shown part, so during
        // animation it is revealed rather than squeezed.
        QRect fullBody(st.body.left(), st.body.top(), st.body.width(), st.fullBody);
        DrawBackground(painter, group.body.background, group.body.margins, group.body.sizing,
                       fullBody);
        for (size_t i = 0; i < group.items.size(); ++i) {
            const SlideBarItem& item = group.items[i];
            const ItemLayout& layout = items_[g][i];
            // Items laid out outside the shown body have an empty text rectangle and are skipped.
            if (!item.visible || layout.text.isEmpty()) continue;
            drawPicture(ItemIconOf(group, item), layout.icon);
            bool hot = hot_.kind == Hit::Kind::Item && hot_.group == static_cast<int>(g) &&
                       hot_.item == static_cast<int>(i);
            const SlideBarFont* f = FontOf(hot ? item.activeFont : item.normalFont);
            painter.setFont(f ? f->font : font());
            QColor color = f ? f->color : palette().color(QPalette::WindowText);
            // Inactive items are always drawn in the disabled colour, whatever their font says.
            if (!item.active) color = palette().color(QPalette::Disabled, QPalette::WindowText);
            painter.setPen(color);
            // The text as measured: one line with an ellipsis, or wrapped.
            QRect text = layout.text;
            if (item.multiLine) {
                painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                                 item.caption);
            } else {
                int room =
                    std::max(0, st.body.right() - group.body.margins.rightContent - text.left());
                painter.drawText(
                    QRect(text.left(), text.top(), room, text.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    painter.fontMetrics().elidedText(item.caption, Qt::ElideRight, room));
            }
            if (hasFocus() &&
                focus_ == Hit{Hit::Kind::Item, static_cast<int>(g), static_cast<int>(i)})
                DrawFocusFrame(painter, text.adjusted(-2, -1, 2, 1));
        }
        painter.restore();
    }
}

} // namespace corvane::ui
