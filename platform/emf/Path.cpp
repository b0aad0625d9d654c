/*
 * Builds figures from moves, straight lines, cubic curves and closes. Each segment adds one op to
 * ops_ and its points to points_: one for Move and Line, three for Curve, none for Close, and
 * every walk over the path steps through points_ by that count. current_ and start_ track the pen
 * position and the start of the figure, so a line or curve after a close reopens a figure there.
 * transformed maps the points through a cairo matrix, flattened replaces curves with lines within
 * a tolerance, and appendArc adds an elliptical arc as cubic pieces of the unit circle mapped
 * through a matrix.
 */
#include "platform/emf/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::emf {

void Path::clear()
{
    ops_.clear();
    points_.clear();
    hasCurrent_ = false;
}

void Path::moveTo(double x, double y)
{
    // A move right after a move replaces it: it would only start an empty figure.
    if (!ops_.empty() && ops_.back() == Move)
        points_.back() = {x, y};
    else {
        ops_.push_back(Move);
        points_.push_back({x, y});
    }
    // Both the current point and the figure start move here, and close returns to start_.
    current_ = start_ = {x, y};
    hasCurrent_ = true;
}

void Path::lineTo(double x, double y)
{
    // A line with no current point only sets one, as a move would.
    if (!hasCurrent_)
        return moveTo(x, y);
    // After a close, a Move at the current point, which close set to the figure's start, opens the
    // next figure there.
    if (!ops_.empty() && ops_.back() == Close) {
        ops_.push_back(Move);
        points_.push_back(current_);
    }
    ops_.push_back(Line);
    points_.push_back({x, y});
    current_ = {x, y};
}

void Path::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // With no current point, the first control point becomes the start of the curve.
    if (!hasCurrent_)
        moveTo(x1, y1);
    if (!ops_.empty() && ops_.back() == Close) {
        ops_.push_back(Move);
        points_.push_back(current_);
    }
    ops_.push_back(Curve);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    points_.push_back({x3, y3});
    current_ = {x3, y3};
}

void Path::close()
{
    // Closing with no figure open, or twice in a row, adds nothing.
    if (!hasCurrent_ || ops_.empty() || ops_.back() == Close)
        return;
    ops_.push_back(Close);
    current_ = start_;
}

void Path::append(const Path& other)
{
    // at indexes points_. Replaying through moveTo and the other methods applies this path's rules
    // for merging moves and reopening after a close.
    size_t at = 0;
    for (Op op : other.ops_) {
        const PathPoint* p = other.points_.data() + at;
        switch (op) {
        case Move: moveTo(p[0].x, p[0].y); at += 1; break;
        case Line: lineTo(p[0].x, p[0].y); at += 1; break;
        case Curve: curveTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); at += 3; break;
        case Close: close(); break;
        }
    }
}

Path Path::transformed(const cairo_matrix_t& m) const
{
    // current_ and start_ are mapped too, so a later lineTo or close continues in the new space.
    Path out = *this;
    for (PathPoint& p : out.points_)
        cairo_matrix_transform_point(&m, &p.x, &p.y);
    cairo_matrix_transform_point(&m, &out.current_.x, &out.current_.y);
    cairo_matrix_transform_point(&m, &out.start_.x, &out.start_.y);
    return out;
}

Path Path::flattened(double tolerance) const
{
    Path out;
    size_t at = 0;
    PathPoint from;
    for (Op op : ops_) {
        const PathPoint* p = points_.data() + at;
        switch (op) {
        case Move: out.moveTo(p[0].x, p[0].y); from = p[0]; at += 1; break;
        case Line: out.lineTo(p[0].x, p[0].y); from = p[0]; at += 1; break;
        // After a close, the next curve starts from the figure's start point.
        case Close: out.close(); from = out.current_; break;
        case Curve: {
            // Enough straight pieces that each stays within the tolerance of the curve.
            const double dd = std::max(std::hypot(from.x - 2 * p[0].x + p[1].x, from.y - 2 * p[0].y + p[1].y),
                                       std::hypot(p[0].x - 2 * p[1].x + p[2].x, p[0].y - 2 * p[1].y + p[2].y));
            // This uses the usual cubic bound: the error is at most 3/4 of the largest second
            // difference over n². Example: (0,0),(0,10),(10,10),(10,0) gives dd≈14.14; at
            // tolerance 0.1, sqrt(106.07)≈10.3, so 11 lines.
            const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * dd / std::max(tolerance, 1e-6)))), 1, 1024);
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                out.lineTo(a * from.x + b * p[0].x + c * p[1].x + d * p[2].x, a * from.y + b * p[0].y + c * p[1].y + d * p[2].y);
            }
            from = p[2];
            at += 3;
            break;
        }
        }
    }
    return out;
}

bool Path::bounds(double& x1, double& y1, double& x2, double& y2) const
{
    // Control points count, so the box encloses every curve but can be larger than the drawn
    // shape.
    if (points_.empty())
        return false;
    x1 = x2 = points_[0].x;
    y1 = y2 = points_[0].y;
    for (const PathPoint& p : points_) {
        x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
        y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
    }
    return true;
}

void appendArc(Path& path, const cairo_matrix_t& m, double a1, double a2, bool negative)
{
    // Maps a point of the unit circle at angle a through m onto the ellipse.
    auto at = [&](double a) {
        PathPoint p{std::cos(a), std::sin(a)};
        cairo_matrix_transform_point(&m, &p.x, &p.y);
        return p;
    };
    const PathPoint start = at(a1);
    // An arc joins an open figure with a straight line to its start.
    if (path.hasCurrentPoint())
        path.lineTo(start.x, start.y);
    else
        path.moveTo(start.x, start.y);
    // As cairo_arc and cairo_arc_negative: the end angle comes round to the right side of the
    // start.
    constexpr double kTurn = 2 * std::numbers::pi;
    // With a non-finite angle, only the start point is added.
    if (!std::isfinite(a1) || !std::isfinite(a2))
        return;
    // Example: a1 = π, a2 = 0, positive direction: a2 gains one turn to 2π, which gives a sweep of
    // π.
    if (negative && a2 > a1)
        a2 -= std::ceil((a2 - a1) / kTurn) * kTurn;
    else if (!negative && a2 < a1)
        a2 += std::ceil((a1 - a2) / kTurn) * kTurn;
    const double sweep = a2 - a1;
    if (sweep == 0)
        return;
    // Pieces of at most a quarter turn, each a cubic with the usual tangent length; large
    // radii take more so the curve stays within a twentieth of a device unit of the ellipse
    // (a quarter-turn cubic strays by 0.027 % of the radius).
    const double radius = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    // Example: radius 1000 gives 5.46^(1/6)≈1.33, so two pieces per quarter turn. Radius 100 gives
    // one.
    const double perQuarter = std::max(1.0, std::ceil(std::pow(radius * 2.73e-4 / 0.05, 1.0 / 6)));
    // The tiny subtraction keeps an exact multiple of a quarter turn from rounding up. A full
    // circle takes 4 × perQuarter pieces, capped at 4096.
    const int pieces = int(std::clamp(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9) * perQuarter, 1.0, 4096.0));
    const double step = sweep / pieces;
    // This is the tangent length for each piece. A negative sweep gives a negative k, which keeps
    // the control points on the side the arc travels.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double s = a1 + i * step, e = s + step;
        // c1 lies forward along the tangent at s and c2 backward along the tangent at e, both on
        // the unit circle until m maps them.
        PathPoint c1{std::cos(s) - k * std::sin(s), std::sin(s) + k * std::cos(s)};
        PathPoint c2{std::cos(e) + k * std::sin(e), std::sin(e) - k * std::cos(e)};
        cairo_matrix_transform_point(&m, &c1.x, &c1.y);
        cairo_matrix_transform_point(&m, &c2.x, &c2.y);
        const PathPoint end = at(e);
        path.curveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
}

} // namespace corvane::emf
