/*
 * Builds the page model from a live worksheet and maps sheet points and rectangles onto printed
 * pages. Build reads the row and column breaks through ReadBreaks, sorts them, turns page centring
 * off and reads the margins and print order. MapPoint then finds a point's row and column band by
 * counting breaks with Band. MapRect maps both corners and trims a rectangle that crosses a break.
 * Restore writes back only the centring values Build managed to read, through the PageSetup object
 * Build kept.
 */
#include "CORVANE/converters/excel/SheetPageModel.h"

#include "CORVANE/converters/AutomationObjects.h"

#include <algorithm>

namespace corvane::converters {

namespace {

constexpr int xlPageBreakManual = -4135;
constexpr int xlDownThenOver = 1;

// The places of a page-break collection's breaks (`coordinate` of each break's Location), each
// break made manual. False when the collection cannot be read; an unreadable item ends the
// list; an unreadable place throws.
bool ReadBreaks(com::IDispatch* worksheet, std::u16string_view collectionName,
                std::u16string_view coordinate, std::vector<double>& places) {
    com::ComPtr<com::IDispatch> breaks;
    int count = 0;
    try {
        breaks = HeldProperty(worksheet, collectionName);
        count = CollectionCount(breaks.get());
    } catch (const std::exception&) {
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        com::ComPtr<com::IDispatch> pageBreak;
        try {
            pageBreak = CollectionItem(breaks.get(), i);
        } catch (const std::exception&) {
            // The breaks read so far are kept, and the function still reports success.
            break;
        }
        // Not caught: a failure here propagates out of Build, which leaves built_ false.
        const auto location = HeldProperty(pageBreak.get(), u"Location");
        places.push_back(com::GetProperty(location.get(), coordinate).ToR8());
        try {
            com::PutProperty(pageBreak.get(), u"Type", com::Variant(xlPageBreakManual));
        } catch (const std::exception&) {
            // A break that stays automatic is still where it was read.
        }
    }
    return true;
}

} // namespace

SheetPageModel::SheetPageModel(std::vector<double> rowBreaks, std::vector<double> columnBreaks,
                               double leftMargin, double topMargin, Order order)
    : rowBreaks_(std::move(rowBreaks)), columnBreaks_(std::move(columnBreaks)), leftMargin_(leftMargin),
      topMargin_(topMargin), order_(order), built_(true) {
    // Sorted here too, since Band's upper_bound search needs ascending breaks.
    std::sort(rowBreaks_.begin(), rowBreaks_.end());
    std::sort(columnBreaks_.begin(), columnBreaks_.end());
}

void SheetPageModel::Build(com::IDispatch* worksheet) {
    // Set false first, so that a throw anywhere below leaves the model unbuilt and MapPoint
    // answers none.
    built_ = false;
    rowBreaks_.clear();
    columnBreaks_.clear();
    order_ = Order::OverThenDown;
    // The column breaks are read only when the row breaks' collection could be read; the column
    // read's result is not checked.
    if (ReadBreaks(worksheet, u"HPageBreaks", u"Top", rowBreaks_))
        ReadBreaks(worksheet, u"VPageBreaks", u"Left", columnBreaks_);
    // The bands are found by counting the breaks before a point: they must be in order.
    std::sort(rowBreaks_.begin(), rowBreaks_.end());
    std::sort(columnBreaks_.begin(), columnBreaks_.end());

    // Kept so that Restore can write the centring back to the same PageSetup object.
    pageSetup_ = HeldProperty(worksheet, u"PageSetup");
    centerHorizontally_ = com::GetProperty(pageSetup_.get(), u"CenterHorizontally");
    centerVertically_ = com::GetProperty(pageSetup_.get(), u"CenterVertically");
    com::PutProperty(pageSetup_.get(), u"CenterHorizontally", com::Variant(0));
    com::PutProperty(pageSetup_.get(), u"CenterVertically", com::Variant(0));
    leftMargin_ = com::GetProperty(pageSetup_.get(), u"LeftMargin").ToR8();
    topMargin_ = com::GetProperty(pageSetup_.get(), u"TopMargin").ToR8();
    // Any Order value other than xlDownThenOver counts as over then down.
    order_ = com::GetProperty(pageSetup_.get(), u"Order").ToI4() == xlDownThenOver ? Order::DownThenOver
                                                                                    : Order::OverThenDown;
    built_ = true;
}

void SheetPageModel::Restore() {
    // A model from the constructor has no PageSetup, so there is nothing to put back; a centring
    // value Build could not read is left as it is.
    if (!pageSetup_) return;
    if (centerHorizontally_)
        com::PutProperty(pageSetup_.get(), u"CenterHorizontally", *centerHorizontally_);
    if (centerVertically_) com::PutProperty(pageSetup_.get(), u"CenterVertically", *centerVertically_);
}

size_t SheetPageModel::Band(const std::vector<double>& breaks, double value) {
    // upper_bound counts the breaks less than or equal to value. With breaks {500, 1000}, 499
    // gives band 0, 500 gives band 1 (a point on a break starts the next page), and 1200 gives
    // band 2.
    return static_cast<size_t>(std::upper_bound(breaks.begin(), breaks.end(), value) - breaks.begin());
}

std::optional<SheetPageModel::PagePoint> SheetPageModel::MapPoint(double x, double y) const {
    if (!built_) return std::nullopt;
    const size_t r = Band(rowBreaks_, y);
    const size_t c = Band(columnBreaks_, x);
    const double bandTop = r > 0 ? rowBreaks_[r - 1] : 0;
    const double bandLeft = c > 0 ? columnBreaks_[c - 1] : 0;
    PagePoint point;
    // Example: row breaks {500}, top margin 36 and y = 700 give r = 1 and bandTop = 500, so y =
    // (700 - 500 + 36) * 187 / 192 ≈ 229.85.
    point.y = (y - bandTop + topMargin_) * kVerticalScale;
    point.x = (x - bandLeft + leftMargin_) * kHorizontalScale;
    // Left at 0 for the last band, which has no break below it.
    if (r < rowBreaks_.size()) point.bottomEdge = (topMargin_ + rowBreaks_[r] - bandTop) * kVerticalScale;
    if (c < columnBreaks_.size())
        point.rightEdge = (leftMargin_ + columnBreaks_[c] - bandLeft) * kHorizontalScale;
    const size_t rows = rowBreaks_.size() + 1, columns = columnBreaks_.size() + 1;
    // With one row break and one column break (2 × 2 pages), a point in row band 1 and column band
    // 0 is page 2 when printed down then over, and page 3 when printed over then down.
    point.page = static_cast<int>(order_ == Order::DownThenOver ? c * rows + r + 1 : r * columns + c + 1);
    return point;
}

std::optional<SheetPageModel::PageRect> SheetPageModel::MapRect(double left, double top, double right,
                                                                double bottom) const {
    const auto topLeft = MapPoint(left, top);
    const auto bottomRight = MapPoint(right, bottom);
    if (!topLeft || !bottomRight) return std::nullopt;
    PageRect rect{topLeft->page, topLeft->x, topLeft->y, bottomRight->x, bottomRight->y};
    // Otherwise right and bottom are still in the bottom-right corner's page frame, and may be
    // replaced below by the first page's edges.
    if (bottomRight->page == topLeft->page) return rect;
    // Cut only across the breaks the rectangle runs over: one that runs over a row break alone
    // keeps its own right side.
    if (Band(columnBreaks_, right) != Band(columnBreaks_, left) && topLeft->rightEdge != 0)
        rect.right = topLeft->rightEdge;
    // As with the columns, a zero edge (the last band) leaves the mapped corner as it is.
    if (Band(rowBreaks_, bottom) != Band(rowBreaks_, top) && topLeft->bottomEdge != 0)
        rect.bottom = topLeft->bottomEdge;
    return rect;
}

} // namespace corvane::converters
