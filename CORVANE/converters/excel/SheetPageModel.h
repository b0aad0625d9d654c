#pragma once
// How one worksheet is cut into printed pages, and where a point of the sheet lands on them.
// Excel tells no printed position of a cell, so the importer models the printout itself: the
// page breaks cut the sheet into row and column bands, each band pair is one page, numbered in
// the sheet's print order; a point's place on its page is its distance from the band's top-left
// corner plus the margins, scaled by the ratios between sheet points and printed points.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"
#include "platform/com/Variant.h"

#include <optional>
#include <vector>

namespace corvane::converters {

class SheetPageModel {
public:
    // Printed points per sheet point, across and down.
    static constexpr double kHorizontalScale = 64.0 / 61.0;
    static constexpr double kVerticalScale = 187.0 / 192.0;

    enum class Order { DownThenOver, OverThenDown };

    // A point on its page. The edges are the page's right and bottom end of the printed band in
    // page coordinates, 0 when the band runs to the end of the sheet (no further break).
    struct PagePoint {
        int page = 0;
        double x = 0, y = 0;
        double rightEdge = 0, bottomEdge = 0;
    };
    struct PageRect {
        int page = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    SheetPageModel() = default;
    // A model from known breaks (points from the sheet's top and left) and margins: built.
    SheetPageModel(std::vector<double> rowBreaks, std::vector<double> columnBreaks, double leftMargin,
                   double topMargin, Order order);

    // Reads the worksheet's page breaks (and makes each one manual, so that printing keeps them
    // where they were read), its margins and print order, and switches the page centring off
    // (a centred page would move the printout away from the modelled place). Throws when a
    // break's place cannot be read; the model is then not built.
    void Build(com::IDispatch* worksheet);
    // Puts the page centring back as Build found it.
    void Restore();
    bool Built() const { return built_; }

    // Where the sheet point (x, y) (points from the sheet's top-left corner) is printed; none
    // when the model is not built.
    std::optional<PagePoint> MapPoint(double x, double y) const;
    // Where a sheet rectangle is printed: on the page of its top-left corner; a rectangle that
    // runs over a break is cut at that page's edge.
    std::optional<PageRect> MapRect(double left, double top, double right, double bottom) const;

    const std::vector<double>& RowBreaks() const { return rowBreaks_; }
    const std::vector<double>& ColumnBreaks() const { return columnBreaks_; }
    Order PrintOrder() const { return order_; }

private:
    // The band holding `value`: the number of breaks at or before it.
    static size_t Band(const std::vector<double>& breaks, double value);

    std::vector<double> rowBreaks_, columnBreaks_;
    double leftMargin_ = 0, topMargin_ = 0;
    Order order_ = Order::OverThenDown;
    bool built_ = false;
    com::ComPtr<com::IDispatch> pageSetup_;
    std::optional<com::Variant> centerHorizontally_, centerVertically_;
};

} // namespace corvane::converters
