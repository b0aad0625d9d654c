// The explorer bar: its description with defaults, overrides and the skin behind it; layout,
// hit testing, commands to the main window, expanding with and without animation, scrolling,
// item marking and the keyboard.

#include "CORVANE/ui/controls/SlideBarCtrlEx.h"

#include <QTest>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

// Keeps the parsed document on the heap so that a fixture or test can hold it for as long as the
// bar or description reads its root node.
std::unique_ptr<XmlDocument> Parse(const std::string& text) {
    auto document = std::make_unique<XmlDocument>();
    document->LoadFromMemory(text.data(), text.size());
    return document;
}

// Records the commands the bar sends.
class CommandTarget : public QWidget {
public:
    // While it exists, this widget is the application's main window, so the bar's command events
    // come here. The destructor clears that again, so a target must outlive the clicks it records.
    CommandTarget() { SetApplicationMainWindow(this); }
    ~CommandTarget() override { SetApplicationMainWindow(nullptr); }
    std::vector<std::pair<QString, QString>> commands;

protected:
    // Only the bar's command event is taken: its command and parameter are appended in arrival
    // order and the event counts as handled. Every other event goes on to QWidget as usual.
    bool event(QEvent* e) override {
        if (e->type() == ExplorerBarCommandEvent::kType) {
            auto* c = static_cast<ExplorerBarCommandEvent*>(e);
            commands.emplace_back(c->Command(), c->Param());
            return true;
        }
        return QWidget::event(e);
    }
};

// Three groups of fixed sizes: headers 20 high, items in a 10-pixel font.
const char* kBar = R"(<ExplorerBar UseAnimation="1" ChangeInterval="15" ChangePercent="30">
  <Window Width="150" VerticalMargin="5" LeftContentMargin="4" RightContentMargin="4" TopContentMargin="6" BottomContentMargin="6"/>
  <ExpandedGroupHeader CaptionHeight="20" HorizontalMargin="6"/>
  <CollapsedGroupHeader CaptionHeight="16"/>
  <GroupBody TopContentMargin="3" BottomContentMargin="3" LeftContentMargin="2"/>
  <Fonts><Font Index="0" Name="Liberation Sans" Size="8" Color="#102030"/></Fonts>
  <Content>
    <Group ID="81" Caption="Pages" Expanded="1">
      <Item ID="1" Caption="First page" Command="ConvertSettings" Param="p0"/>
      <Item ID="2" Caption="Second" Command="ImportSettings" Param=""/>
      <Item ID="3" Caption="Off" Command="Never" Active="0"/>
    </Group>
    <Group ID="82" Caption="Tools" Expanded="0" ExpandedCaptionHeight="30">
      <Item ID="4" Caption="Save" Command="SaveSettings" VerticalMargin="4"/>
    </Group>
    <Group ID="83" Caption="Hidden" Visible="0"><Item ID="5" Caption="x" Command="Exit"/></Group>
  </Content>
</ExplorerBar>)";

// Declaration order matters. texts is built first, so the root node outlives the bar. parent is
// built before bar, whose constructor takes its address, and bar is destroyed before parent.
struct BarFixture {
    // The bar is created 200 wide, but kBar's Width of 150 makes the first layout narrower; height
    // defaults to 400, room for all content.
    explicit BarFixture(const char* description = kBar, int height = 400)
        : texts(Parse(description)), bar(nullptr, &parent) {
        parent.resize(300, height);
        // No skin is passed, so kBar alone sets every size. The layout is computed once here, so
        // tests can read rectangles at once.
        bar.Create(QRect(0, 0, 200, height), texts->GetRoot(), nullptr);
        bar.RecalcLayout(QRect(0, 0, 200, height));
    }
    // The centre of an item's text, because only the text counts for hit testing; a point beside
    // it hits nothing.
    QPoint ItemPoint(int group, int item) const { return bar.ItemTextRect(group, item).center(); }

    std::unique_ptr<XmlDocument> texts;
    QWidget parent;
    CSlideBarCtrlEx bar;
};

TEST(SlideBarDescriptionTest, DefaultsOverridesAndTheSkinBehind) {
    auto texts = Parse(R"(<Bar><Window/><Content>
        <Group ID="7" Caption="G" CollapsedCaptionHeight="11" WindowBackground="3"><Item ID="70" Caption="I"/></Group>
      </Content></Bar>)");
    auto skin = Parse(R"(<ExplorerBar ItemIcon="9" UseAnimation="1">
        <Window Width="77" Background="2" LeftSizingMargin="5"/>
        <CollapsedGroupHeader CaptionHeight="40" Button="4"/>
        <Content><Group ID="7" CheckedIcon="12"><Item ID="70" Icon="13"/></Group></Content>
      </ExplorerBar>)");
    // With no skin, absent attributes take their defaults. A group without Visible is visible, one
    // without Expanded is collapsed, and the group's WindowBackground attribute becomes its body
    // background (3).
    SlideBarDescription bare = ReadSlideBarDescription(texts->GetRoot(), nullptr);
    EXPECT_FALSE(bare.useAnimation);
    EXPECT_EQ(bare.changeInterval, 0);
    EXPECT_EQ(bare.changePercent, 100);
    EXPECT_EQ(bare.window.width, 0);
    EXPECT_EQ(bare.window.background, -1);
    EXPECT_EQ(bare.window.sizing, 1);
    ASSERT_EQ(bare.groups.size(), 1u);
    EXPECT_TRUE(bare.groups[0].visible);
    EXPECT_FALSE(bare.groups[0].expanded);
    EXPECT_EQ(bare.groups[0].collapsedHeader.captionHeight, 11); // the group's own override
    EXPECT_EQ(bare.groups[0].body.background, 3);
    EXPECT_TRUE(bare.groups[0].items[0].visible);
    EXPECT_TRUE(bare.groups[0].items[0].active);

    // Values missing from the interface come from the skin, whose groups and items are matched by
    // ID (7 and 70). The roots' names differ (Bar and ExplorerBar), and the skin is still read.
    // Where both set a value, the interface's wins: 11, not the skin's 40.
    SlideBarDescription layered = ReadSlideBarDescription(texts->GetRoot(), skin->GetRoot());
    EXPECT_TRUE(layered.useAnimation);
    EXPECT_EQ(layered.window.width, 77);
    EXPECT_EQ(layered.window.background, 2);
    EXPECT_EQ(layered.window.margins.leftSizing, 5);
    EXPECT_EQ(layered.groups[0].collapsedHeader.captionHeight, 11); // the interface's value wins
    EXPECT_EQ(layered.groups[0].expandButton, 4);
    EXPECT_EQ(layered.groups[0].checkedIcon, 12);
    EXPECT_EQ(layered.groups[0].items[0].icon, 13);
}

TEST(SlideBarTest, LayoutStacksHeadersAndBodies) {
    BarFixture f;
    EXPECT_EQ(f.bar.width(), 150); // "Width"
    EXPECT_EQ(f.bar.GroupCount(), 3);
    QRect first = f.bar.HeaderRect(0);
    // Left 4 and top 6 are the window's content margins, width 150 - 4 - 4 = 142, and height 20 is
    // the expanded header's CaptionHeight.
    EXPECT_EQ(first, QRect(4, 6, 150 - 8, 20));
    QRect body = f.bar.BodyRect(0);
    EXPECT_EQ(body.top(), first.bottom() + 1);
    // The first item starts below the body's top margin, at the header's horizontal margin.
    QRect item = f.bar.ItemTextRect(0, 0);
    // Window margin 4, plus body margin 2, plus the expanded header's HorizontalMargin 6, gives
    // 12.
    EXPECT_EQ(item.left(), 4 + 2 + 6);
    EXPECT_GE(item.top(), body.top() + 3);
    EXPECT_LT(f.bar.ItemTextRect(0, 0).bottom(), f.bar.ItemTextRect(0, 1).top());
    // The collapsed group: a 16-pixel header 5 pixels below the first body, no body.
    QRect second = f.bar.HeaderRect(1);
    // The extra 5 is the window's VerticalMargin, put between one group and the next.
    EXPECT_EQ(second.top(), body.bottom() + 1 + 5);
    // Group 82's ExpandedCaptionHeight of 30 applies only once it is expanded; collapsed, it takes
    // the shared 16.
    EXPECT_EQ(second.height(), 16);
    EXPECT_TRUE(f.bar.BodyRect(1).isEmpty());
    // The invisible group takes no room.
    EXPECT_TRUE(f.bar.HeaderRect(2).isEmpty());
    // The content ends at the last visible header plus the window's bottom margin 6; hidden group
    // 83 adds nothing.
    EXPECT_EQ(f.bar.ContentHeight(), second.bottom() + 1 + 6);

    // A "Width" wider than the frame is cut to the frame; the rest goes to the parent.
    QRect rest = f.bar.RecalcLayout(QRect(10, 0, 120, 300));
    EXPECT_EQ(f.bar.geometry(), QRect(10, 0, 120, 300));
    EXPECT_EQ(rest.width(), 0);
    // A 400-wide frame leaves the bar at 150, and the rest starts at x 150 with width 400 - 150 =
    // 250.
    rest = f.bar.RecalcLayout(QRect(0, 0, 400, 300));
    EXPECT_EQ(f.bar.width(), 150);
    EXPECT_EQ(rest, QRect(150, 0, 250, 300));
}

TEST(SlideBarTest, HitTestingFindsHeadersAndActiveItems) {
    BarFixture f;
    using Kind = CSlideBarCtrlEx::Hit::Kind;
    EXPECT_EQ(f.bar.HitTest(f.bar.HeaderRect(1).center()).kind, Kind::Header);
    EXPECT_EQ(f.bar.HitTest(f.bar.HeaderRect(1).center()).group, 1);
    auto hit = f.bar.HitTest(f.ItemPoint(0, 1));
    EXPECT_EQ(hit.kind, Kind::Item);
    EXPECT_EQ(hit.item, 1);
    // Beside the text of an item, and an inactive item, are nothing.
    QRect text = f.bar.ItemTextRect(0, 0);
    EXPECT_EQ(f.bar.HitTest(QPoint(text.right() + 5, text.center().y())).kind, Kind::None);
    EXPECT_EQ(f.bar.HitTest(f.ItemPoint(0, 2)).kind, Kind::None);
    // This point is far below the content of a 400-high bar, so it is empty space.
    EXPECT_EQ(f.bar.HitTest(QPoint(100, 390)).kind, Kind::None);
}

TEST(SlideBarTest, ReleasingOverThePressedItemSendsItsCommand) {
    BarFixture f;
    CommandTarget target;
    // Press and release over item 0 send that item's Command and Param from kBar.
    QTest::mouseClick(&f.bar, Qt::LeftButton, {}, f.ItemPoint(0, 0));
    ASSERT_EQ(target.commands.size(), 1u);
    EXPECT_EQ(target.commands[0], std::make_pair(QString("ConvertSettings"), QString("p0")));
    // Released over another item, or beside the item: nothing.
    QTest::mousePress(&f.bar, Qt::LeftButton, {}, f.ItemPoint(0, 0));
    QTest::mouseRelease(&f.bar, Qt::LeftButton, {}, f.ItemPoint(0, 1));
    QTest::mousePress(&f.bar, Qt::LeftButton, {}, f.ItemPoint(0, 1));
    QTest::mouseRelease(&f.bar, Qt::LeftButton, {}, QPoint(140, 395));
    EXPECT_EQ(target.commands.size(), 1u);
    // The right button does nothing.
    QTest::mouseClick(&f.bar, Qt::RightButton, {}, f.ItemPoint(0, 1));
    EXPECT_EQ(target.commands.size(), 1u);
}

TEST(SlideBarTest, ExpandingIsAnimatedInStepsAndCollapsingIsNot) {
    BarFixture f;
    // A header click toggles its group.
    QTest::mouseClick(&f.bar, Qt::LeftButton, {}, f.bar.HeaderRect(1).center());
    EXPECT_TRUE(f.bar.IsExpanded(1));
    EXPECT_TRUE(f.bar.IsAnimating());
    EXPECT_TRUE(f.bar.AnimationTimerRunning());
    EXPECT_EQ(f.bar.ShownPercent(1), 0);
    EXPECT_EQ(f.bar.HeaderRect(1).height(), 30); // the group's expanded caption height
    std::vector<int> steps;
    std::vector<int> heights;
    // The timer is driven by hand here. Each OnTimer with the bar's own timer id shows one more
    // step. The cap of 10 fails the test if the animation never ends.
    while (f.bar.IsAnimating()) {
        f.bar.OnTimer(CSlideBarCtrlEx::kAnimationTimer);
        steps.push_back(f.bar.ShownPercent(1));
        heights.push_back(f.bar.BodyRect(1).height());
        ASSERT_LE(steps.size(), 10u);
    }
    // ChangePercent 30 gives 30, 60 and 90. The next step would be 120 and is held at 100, which
    // also ends the animation and stops the timer.
    EXPECT_EQ(steps, (std::vector<int>{30, 60, 90, 100}));
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_FALSE(f.bar.AnimationTimerRunning());
    // Another timer's tick does nothing.
    f.bar.ToggleGroup(1);
    f.bar.OnTimer(7);
    // Collapsing needs no tick.
    EXPECT_FALSE(f.bar.IsExpanded(1));
    EXPECT_FALSE(f.bar.IsAnimating());
    EXPECT_TRUE(f.bar.BodyRect(1).isEmpty());

    // Without animation the body is there at once.
    std::string still = kBar;
    still.replace(still.find("UseAnimation=\"1\""), 16, "UseAnimation=\"0\"");
    BarFixture g(still.c_str());
    g.bar.ToggleGroup(1);
    EXPECT_FALSE(g.bar.AnimationTimerRunning());
    EXPECT_GT(g.bar.BodyRect(1).height(), 0);
}

// Here the real timer runs on the event loop, one step each 15 ms (ChangeInterval), so four steps
// fit well within 2 seconds.
TEST(SlideBarTest, TheAnimationTimerRunsByItself) {
    BarFixture f;
    f.bar.ToggleGroup(1);
    ASSERT_TRUE(f.bar.AnimationTimerRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.bar.IsAnimating(); }, 2000));
    EXPECT_EQ(f.bar.ShownPercent(1), 100);
}

TEST(SlideBarTest, ScrollingMovesTheContentWithinItsRange) {
    // At 60 pixels the bar is shorter than its content, so there is a scroll range to test.
    BarFixture f(kBar, 60); // shorter than its content
    ASSERT_GT(f.bar.ScrollMaximum(), 0);
    const int maximum = f.bar.ScrollMaximum();
    const QRect header = f.bar.HeaderRect(0);
    f.bar.Scroll(ScrollCode::LineDown);
    // A line is 10 pixels here, held to the maximum when the range is shorter than that.
    EXPECT_EQ(f.bar.ScrollPosition(), std::min(10, maximum));
    // The rectangles are reported in scrolled coordinates, so the header moves up by exactly the
    // scroll position.
    EXPECT_EQ(f.bar.HeaderRect(0).top(), header.top() - f.bar.ScrollPosition());
    f.bar.Scroll(ScrollCode::LineUp);
    f.bar.Scroll(ScrollCode::LineUp); // held at the top
    EXPECT_EQ(f.bar.ScrollPosition(), 0);
    f.bar.Scroll(ScrollCode::PageDown);
    // A page is the bar's height, 60 here, again held to the maximum.
    EXPECT_EQ(f.bar.ScrollPosition(), std::min(60, maximum));
    f.bar.Scroll(ScrollCode::Bottom);
    EXPECT_EQ(f.bar.ScrollPosition(), maximum);
    // A thumb position past the range is held at the maximum.
    f.bar.Scroll(ScrollCode::ThumbPosition, maximum + 50); // held at the bottom
    EXPECT_EQ(f.bar.ScrollPosition(), maximum);
    f.bar.Scroll(ScrollCode::Top);
    EXPECT_EQ(f.bar.ScrollPosition(), 0);
    // Hit testing follows the scrolled content.
    f.bar.Scroll(ScrollCode::ThumbPosition, 8);
    EXPECT_EQ(f.bar.HitTest(f.ItemPoint(0, 0)).item, 0);
}

TEST(SlideBarTest, MarkedItemsAndTheKeyboard) {
    BarFixture f;
    CommandTarget target;
    // Marks are addressed by group ID (81) and item index, not by item ID.
    f.bar.SetItemChecked(81, 1, true);
    EXPECT_TRUE(f.bar.IsItemChecked(81, 1));
    EXPECT_FALSE(f.bar.IsItemChecked(81, 0));
    f.bar.SetItemChecked(99, 0, true); // no such group: nothing
    f.bar.SetItemChecked(81, 7, true); // no such item: nothing

    // The keyboard test needs real focus, which comes only on a shown window and through the event
    // loop; hence the wait.
    f.parent.show();
    f.bar.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.bar.hasFocus(); }, 1000));
    using Kind = CSlideBarCtrlEx::Hit::Kind;
    EXPECT_EQ(f.bar.FocusedElement().kind, Kind::Header);
    // Focus starts on the first header. Down moves it to item 0, then to item 1.
    QTest::keyClick(&f.bar, Qt::Key_Down);
    QTest::keyClick(&f.bar, Qt::Key_Down);
    EXPECT_EQ(f.bar.FocusedElement().item, 1);
    // Space on a focused item sends its command, as a click would.
    QTest::keyClick(&f.bar, Qt::Key_Space);
    ASSERT_EQ(target.commands.size(), 1u);
    EXPECT_EQ(target.commands[0].first, "ImportSettings");
    // The inactive item is passed over; Right on a collapsed header expands it.
    QTest::keyClick(&f.bar, Qt::Key_Down);
    EXPECT_EQ(f.bar.FocusedElement().kind, Kind::Header);
    EXPECT_EQ(f.bar.FocusedElement().group, 1);
    QTest::keyClick(&f.bar, Qt::Key_Right);
    EXPECT_TRUE(f.bar.IsExpanded(1));
    QTest::keyClick(&f.bar, Qt::Key_Left);
    EXPECT_FALSE(f.bar.IsExpanded(1));
}

} // namespace
} // namespace corvane::ui
