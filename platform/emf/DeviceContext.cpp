/*
 * Turns a metafile header into device pixels per millimetre, and a device context's mapping state
 * into cairo matrices. logicalToDevice applies the world transform first and pageToDevice second.
 * So world values are in logical units, and page values are in the units the mapping mode picks.
 * usableMatrix screens a result before it is handed to cairo.
 */
#include "platform/emf/DeviceContext.h"

#include <cmath>

namespace corvane::emf {

DeviceScale DeviceScale::of(const EmfHeader& h)
{
    DeviceScale s;
    // Micrometres are preferred over millimetres for precision. An axis with no positive pair
    // keeps the 96-dpi default. For example, 1920 px over 508000 µm gives about 3.78 px/mm.
    if (h.device.cx > 0 && h.micrometers.cx > 0)
        s.pxPerMmX = h.device.cx * 1000.0 / h.micrometers.cx;
    else if (h.device.cx > 0 && h.millimeters.cx > 0)
        s.pxPerMmX = double(h.device.cx) / h.millimeters.cx;
    if (h.device.cy > 0 && h.micrometers.cy > 0)
        s.pxPerMmY = h.device.cy * 1000.0 / h.micrometers.cy;
    else if (h.device.cy > 0 && h.millimeters.cy > 0)
        s.pxPerMmY = double(h.device.cy) / h.millimeters.cy;
    return s;
}

DeviceContext::DeviceContext()
{
    pen = ObjectTable::stock(0x80000007)->pen;     // BLACK_PEN
    brush = ObjectTable::stock(0x80000000)->brush; // WHITE_BRUSH
    font = ObjectTable::stock(0x8000000D)->font;   // SYSTEM_FONT
}

void DeviceContext::setMapMode(uint32_t mode)
{
    // Values outside 1..8 leave the current mode unchanged.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return;
    // Switching into a scalable mode keeps the extents of the mode before.
    mapMode = mode;
}

cairo_matrix_t DeviceContext::pageToDevice(const DeviceScale& scale) const
{
    double sx = 1, sy = 1;
    // Fixed modes measure in physical units with y pointing up, hence the negative y scale.
    // MM_HIMETRIC at 3.78 px/mm gives 0.0378 and -0.0378.
    auto fixed = [&](double mmPerUnit) {
        sx = mmPerUnit * scale.pxPerMmX;
        sy = -mmPerUnit * scale.pxPerMmY;
    };
    switch (mapMode) {
    case MM_LOMETRIC: fixed(0.1); break;
    case MM_HIMETRIC: fixed(0.01); break;
    case MM_LOENGLISH: fixed(0.254); break;
    case MM_HIENGLISH: fixed(0.0254); break;
    case MM_TWIPS: fixed(25.4 / 1440); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // A zero extent would divide by zero, so the scale then stays 1 on both axes.
        if (windowExt.x != 0 && windowExt.y != 0 && viewportExt.x != 0 && viewportExt.y != 0) {
            sx = viewportExt.x / windowExt.x;
            sy = viewportExt.y / windowExt.y;
            if (mapMode == MM_ISOTROPIC) {
                // Equal units on both axes: the smaller scale wins, each axis keeps its sign.
                double s = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
        }
        break;
    default: break;
    }
    cairo_matrix_t m;
    // Maps windowOrg onto viewportOrg: device = viewportOrg + (page - windowOrg) * scale.
    cairo_matrix_init(&m, sx, 0, 0, sy, viewportOrg.x - windowOrg.x * sx, viewportOrg.y - windowOrg.y * sy);
    return m;
}

cairo_matrix_t DeviceContext::logicalToDevice(const DeviceScale& scale) const
{
    cairo_matrix_t page = pageToDevice(scale), out;
    // cairo_matrix_multiply applies its first operand first, so world runs before page.
    cairo_matrix_multiply(&out, &world, &page);
    return out;
}

bool usableMatrix(const cairo_matrix_t& m)
{
    const double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (double x : v)
        if (!std::isfinite(x) || std::fabs(x) > 1e12)
            return false;
    // A determinant this close to zero would leave the matrix without a usable inverse.
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && std::fabs(det) > 1e-18;
}

} // namespace corvane::emf
