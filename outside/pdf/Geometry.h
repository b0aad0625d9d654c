#pragma once
// The small value types that cross the library's interface: rectangles in both of the shapes the
// callers use, an affine matrix and a calendar time. Page space is PDF space: points, origin at
// the lower left, y upwards.

#include <cstdint>

namespace pdf {

// A rectangle as origin and extent (the shape GetPageBox answers in): X and Y are the lower-left
// corner, Width and Height the extent.
struct RectF {
    double X = 0, Y = 0, Width = 0, Height = 0;

    RectF() = default;
    RectF(double x, double y, double width, double height) : X(x), Y(y), Width(width), Height(height)
    {}
    bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
};

// A rectangle as four edges, constructed in the order left, right, top, bottom.
struct CRectF {
    double left = 0, right = 0, top = 0, bottom = 0;

    CRectF() = default;
    CRectF(double l, double r, double t, double b) : left(l), right(r), top(t), bottom(b) {}

    double Width() const { return right > left ? right - left : left - right; }
    double Height() const { return top > bottom ? top - bottom : bottom - top; }
    bool IsZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

// An affine transformation x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy; identity by default.
struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
};

// A calendar date and time of day, local time, in the layout of the system time record.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

} // namespace pdf
