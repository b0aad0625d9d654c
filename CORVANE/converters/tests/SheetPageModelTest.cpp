// Where sheet points and rectangles land on the printed pages, for sheets without breaks, with
// breaks in both print orders, and for rectangles that run over a break.

#include "CORVANE/converters/excel/SheetPageModel.h"

#include <gtest/gtest.h>

using namespace corvane::converters;
using Order = SheetPageModel::Order;

namespace {

// Every mapped coordinate is scaled by these factors, so the expectations are written as page
// points times kX or kY and hold whatever the scales are.
constexpr double kX = SheetPageModel::kHorizontalScale;
constexpr double kY = SheetPageModel::kVerticalScale;

// Two row bands (a break 300 points down) and two column bands (a break 400 points across),
// margins 54 (left) and 72 (top).
SheetPageModel FourPages(Order order) {
    return SheetPageModel({300}, {400}, 54, 72, order);
}

} // namespace

// A point's page coordinates are its offset inside its band plus the margin. rightEdge and
// bottomEdge mark where its band ends on that page, or 0 when no break follows. Example: (100, 50)
// gives 100+54 = 154 and 50+72 = 122, with edges at 400+54 = 454 and 300+72 = 372.
TEST(SheetPageModel, PointsLandOnTheirBandsPageInEitherPrintOrder) {
    // Down then over numbers the pages of the first column band before moving across, so the
    // second row band is page 2; over then down numbers across first, which makes it page 3.
    const struct {
        const char* what;
        SheetPageModel model;
        double x, y;
        int page;
        double pageX, pageY, rightEdge, bottomEdge;
    } cases[] = {
        {"no breaks", SheetPageModel({}, {}, 54, 72, Order::DownThenOver), 100, 50, 1, 154 * kX, 122 * kY, 0, 0},
        {"first band", FourPages(Order::DownThenOver), 100, 50, 1, 154 * kX, 122 * kY, 454 * kX, 372 * kY},
        {"second row band, down then over", FourPages(Order::DownThenOver), 100, 350, 2, 154 * kX, 122 * kY,
         454 * kX, 0},
        {"second row band, over then down", FourPages(Order::OverThenDown), 100, 350, 3, 154 * kX, 122 * kY,
         454 * kX, 0},
        {"second column band, down then over", FourPages(Order::DownThenOver), 450, 50, 3, 104 * kX, 122 * kY, 0,
         372 * kY},
        {"second column band, over then down", FourPages(Order::OverThenDown), 450, 50, 2, 104 * kX, 122 * kY, 0,
         372 * kY},
        {"last page", FourPages(Order::OverThenDown), 450, 350, 4, 104 * kX, 122 * kY, 0, 0},
        {"a point on a break begins the next band", FourPages(Order::DownThenOver), 400, 300, 4, 54 * kX, 72 * kY,
         0, 0},
        // Breaks as a host may list them, out of order: three row bands.
        {"breaks out of order", SheetPageModel({600, 300}, {}, 0, 0, Order::DownThenOver), 10, 450, 2, 10 * kX,
         150 * kY, 0, 300 * kY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto point = c.model.MapPoint(c.x, c.y);
        ASSERT_TRUE(point);
        EXPECT_EQ(point->page, c.page);
        EXPECT_DOUBLE_EQ(point->x, c.pageX);
        EXPECT_DOUBLE_EQ(point->y, c.pageY);
        EXPECT_DOUBLE_EQ(point->rightEdge, c.rightEdge);
        EXPECT_DOUBLE_EQ(point->bottomEdge, c.bottomEdge);
    }
}

// A rectangle stays on the page of its top-left corner, and its right and bottom are cut at that
// page's edges. Example: 380 to 420 across maps to 434 to 474, which is cut at 454.
TEST(SheetPageModel, RectanglesStayOnTheirFirstPageCutAtTheBreaksTheyRunOver) {
    const SheetPageModel model = FourPages(Order::DownThenOver);
    const struct {
        const char* what;
        double left, top, right, bottom;
        SheetPageModel::PageRect expected;
    } cases[] = {
        {"inside one page", 100, 100, 200, 120, {1, 154 * kX, 172 * kY, 254 * kX, 192 * kY}},
        {"over the column break: cut at the page's right edge", 380, 100, 420, 120,
         {1, 434 * kX, 172 * kY, 454 * kX, 192 * kY}},
        {"over the row break: cut at the page's bottom, its own width kept", 100, 290, 150, 310,
         {1, 154 * kX, 362 * kY, 204 * kX, 372 * kY}},
        {"over both breaks", 380, 290, 420, 310, {1, 434 * kX, 362 * kY, 454 * kX, 372 * kY}},
        {"inside the last page", 450, 350, 470, 360, {4, 104 * kX, 122 * kY, 124 * kX, 132 * kY}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For the last page the origin is the band start: 450-400+54 = 104 and 350-300+72 = 122.
        const auto rect = model.MapRect(c.left, c.top, c.right, c.bottom);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->page, c.expected.page);
        EXPECT_DOUBLE_EQ(rect->left, c.expected.left);
        EXPECT_DOUBLE_EQ(rect->top, c.expected.top);
        EXPECT_DOUBLE_EQ(rect->right, c.expected.right);
        EXPECT_DOUBLE_EQ(rect->bottom, c.expected.bottom);
    }
}

// A default-built model has no bands, and both mappings return an empty result instead of a page.
TEST(SheetPageModel, AModelNotBuiltMapsNothing) {
    const SheetPageModel model;
    EXPECT_FALSE(model.Built());
    EXPECT_FALSE(model.MapPoint(1, 1));
    EXPECT_FALSE(model.MapRect(1, 1, 2, 2));
}
