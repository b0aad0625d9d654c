#pragma once
// A path as a canvas keeps it: figures of lines and cubic curves, in the canvas's device space.

#include <cstdint>
#include <vector>

#include <cairo.h>

namespace corvane::emf {

struct PathPoint {
    double x = 0, y = 0;
};

class Path {
public:
    enum Op : uint8_t { Move, Line, Curve, Close };

    void clear();
    bool empty() const { return ops_.empty(); }
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close();
    // Starts a figure without a current point: the next segment begins it.
    void newFigure() { hasCurrent_ = false; }
    void append(const Path& other);

    bool hasCurrentPoint() const { return hasCurrent_; }
    PathPoint currentPoint() const { return current_; }

    // The same path with `m` applied to every point.
    Path transformed(const cairo_matrix_t& m) const;
    // Curves replaced by lines no further than `tolerance` from them.
    Path flattened(double tolerance) const;
    // The box of the points (curves by their control points); false when the path is empty.
    bool bounds(double& x1, double& y1, double& x2, double& y2) const;

    const std::vector<Op>& ops() const { return ops_; }
    // Move and Line take one point, Curve three, Close none.
    const std::vector<PathPoint>& points() const { return points_; }

private:
    std::vector<Op> ops_;
    std::vector<PathPoint> points_;
    PathPoint current_, start_;
    bool hasCurrent_ = false;
};

// Appends the curves of an elliptic arc of the unit circle from angle a1 to a2 (radians; a2 below
// a1 when `negative`), mapped by `m`, as cairo_arc does. A current point gets a line to the arc's
// start, otherwise the arc starts a figure.
void appendArc(Path& path, const cairo_matrix_t& m, double a1, double a2, bool negative);

} // namespace corvane::emf
