#pragma once
// CSlideBarCtrlEx, the explorer bar: a column of command groups, each a header that expands or
// collapses a body of items. Clicking an item (pressing and releasing the left button over the
// same item's text or icon) sends its "Command" and "Param" to the application's main window as
// the explorer-bar command (ExplorerBarCommandEvent, message 2024); clicking a header toggles
// its group. Expanding can be animated: timer 1000 runs every "ChangeInterval" milliseconds and
// each tick shows "ChangePercent" more of the body. The bar scrolls when its content is taller
// than it is. With the keyboard, Up and Down move between headers and items, Space and Enter
// press them, Left and Right collapse and expand.

#include "CORVANE/ui/controls/SlideBarDescription.h"
#include "CORVANE/ui/skin/Skin.h"

#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

class QScrollBar;

namespace corvane::ui {

// The explorer-bar command message number.
inline constexpr int WM_EXPLORERBAR_COMMAND = 2024;

// The explorer-bar command as it reaches the main window: the command name and its argument.
class ExplorerBarCommandEvent : public QEvent {
public:
    static constexpr QEvent::Type kType =
        static_cast<QEvent::Type>(QEvent::User + WM_EXPLORERBAR_COMMAND);
    ExplorerBarCommandEvent(QString command, QString param)
        : QEvent(kType), command_(std::move(command)), param_(std::move(param)) {}
    const QString& Command() const { return command_; }
    const QString& Param() const { return param_; }

private:
    QString command_;
    QString param_;
};

// The window that receives explorer-bar commands: the wizard while it runs.
QWidget* ApplicationMainWindow();
void SetApplicationMainWindow(QWidget* window);

// Scroll codes of the bar's scroll bar.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition };

class CSlideBarCtrlEx : public QWidget {
public:
    static constexpr int kAnimationTimer = 1000;

    // What a point of the bar is over.
    struct Hit {
        enum class Kind { None, Header, Item } kind = Kind::None;
        int group = -1;
        int item = -1;
        bool operator==(const Hit&) const = default;
    };

    CSlideBarCtrlEx(const Skin* skin, QWidget* parent);

    // Creates the bar in `rect` of its parent and builds it from the description's elements (the
    // interface element and the skin's element behind it).
    void Create(const QRect& rect, const XmlNode* texts, const XmlNode* skinElement);
    // Takes the left part of `available`, "Width" pixels wide but never wider than it; returns
    // what is left for the parent.
    QRect RecalcLayout(const QRect& available);

    // Marks the item at `position` of the group with `groupId` as checked or not.
    void SetItemChecked(int groupId, int position, bool checked);
    bool IsItemChecked(int groupId, int position) const;

    // Expands a collapsed group or collapses an expanded one.
    void ToggleGroup(int group);
    // What timer 1000 does on each tick.
    void OnTimer(int timerId);
    void Scroll(ScrollCode code, int thumbPosition = 0);

    Hit HitTest(const QPoint& point) const;

    // State, for the wizard and for tests.
    const SlideBarDescription& Description() const { return description_; }
    int GroupCount() const { return static_cast<int>(description_.groups.size()); }
    int GroupIndex(int groupId) const;
    bool IsExpanded(int group) const { return state_[group].expanded; }
    bool IsAnimatingGroup(int group) const { return state_[group].animating; }
    int ShownPercent(int group) const { return state_[group].percent; }
    bool IsAnimating() const { return animating_; }
    bool AnimationTimerRunning() const { return timer_.isActive(); }
    QRect HeaderRect(int group) const;
    QRect BodyRect(int group) const;
    // Where a group header's caption goes: between its icon and its button.
    QRect HeaderCaptionRect(int group) const;
    // The item's text rectangle as hit testing uses it (shifted by the scroll position); empty
    // for an item that is not shown.
    QRect ItemTextRect(int group, int item) const;
    QRect ItemIconRect(int group, int item) const;
    int ScrollPosition() const { return scrollPosition_; }
    int ScrollMaximum() const;
    int ContentHeight() const { return contentHeight_; }
    Hit HotItem() const { return hot_; }
    Hit FocusedElement() const { return focus_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct GroupState {
        bool expanded = false;
        bool animating = false;
        int percent = 0; // of the body shown while animating
        QRect header;    // laid out, in widget coordinates (scrolled)
        QRect body;      // the part of the body shown
        int fullBody = 0;
    };
    struct ItemLayout {
        QRect text; // widget coordinates (scrolled)
        QRect icon;
    };

    void Layout();
    int BodyHeight(const SlideBarGroup& group, int width) const;
    QRect MeasureItem(const SlideBarItem& item, int left, int top, int right, bool withIcon) const;
    const SlideBarFont* FontOf(int index) const;
    const SkinPicture* PictureOf(int index) const;
    int ItemIconOf(const SlideBarGroup& group, const SlideBarItem& item) const;
    void DrawBackground(QPainter& painter, int picture, const SlideBarMargins& margins, int sizing,
                        const QRect& target) const;
    void DrawFocusFrame(QPainter& painter, const QRect& target) const;
    void SendCommand(int group, int item);
    void Press(const Hit& hit);
    // Elements in keyboard order: each visible header, then its shown items.
    std::vector<Hit> FocusOrder() const;
    void SetHot(const Hit& hit);
    int LineStep() const;

    const Skin* skin_;
    SlideBarDescription description_;
    std::vector<GroupState> state_;
    std::vector<std::vector<ItemLayout>> items_;
    QTimer timer_;
    bool animating_ = false;
    int scrollPosition_ = 0;
    int contentHeight_ = 0;
    QScrollBar* scrollBar_ = nullptr;
    Hit hot_;
    Hit pressed_;
    Hit focus_;
};

} // namespace corvane::ui
