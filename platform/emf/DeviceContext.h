#pragma once
// The state a metafile's records change: the mapping from logical units to device units (mapping
// mode, window and viewport, world transform), the selected objects, colours and modes, the
// current position and the clip. SAVEDC pushes a copy of it; RESTOREDC brings one back.

#include <cstdint>
#include <memory>

#include <cairo.h>

#include "platform/emf/ClipRegion.h"
#include "platform/emf/GdiObjects.h"
#include "platform/emf/Metafile.h"

namespace corvane::emf {

enum MapMode : uint32_t {
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
    MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};

enum TextAlign : uint32_t {
    TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_HORIZONTAL_MASK = 6,
    TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_VERTICAL_MASK = 24,
};

enum BackgroundMode : uint32_t { TRANSPARENT = 1, OPAQUE = 2 };
enum FillMode : uint32_t { ALTERNATE = 1, WINDING = 2 };

struct PointD {
    double x = 0, y = 0;
};

// Pixels per millimetre of the reference device the metafile was recorded for.
struct DeviceScale {
    double pxPerMmX = 96 / 25.4;
    double pxPerMmY = 96 / 25.4;
    static DeviceScale of(const EmfHeader& header);
};

struct DeviceContext {
    uint32_t mapMode = MM_TEXT;
    PointD windowOrg, viewportOrg;
    PointD windowExt{1, 1}, viewportExt{1, 1};
    cairo_matrix_t world{1, 0, 0, 1, 0, 0};

    std::shared_ptr<const Pen> pen;
    std::shared_ptr<const Brush> brush;
    std::shared_ptr<const Font> font;

    uint32_t textColour = 0x000000;
    uint32_t bkColour = 0xFFFFFF;
    uint32_t bkMode = OPAQUE;
    uint32_t textAlign = TA_TOP;
    uint32_t polyFillMode = ALTERNATE;
    uint32_t rop2 = 13;          // R2_COPYPEN
    uint32_t stretchMode = 1;    // BLACKONWHITE
    bool clockwiseArcs = false;
    double miterLimit = 10;
    PointD brushOrg;
    PointD position;             // current position, logical units

    ClipRegion clip;
    ClipRegion meta;

    DeviceContext();

    // Page space (after the world transform) to device units.
    cairo_matrix_t pageToDevice(const DeviceScale& scale) const;
    // Logical units to device units: world transform, then page to device.
    cairo_matrix_t logicalToDevice(const DeviceScale& scale) const;
    // Switches mapping mode; fixed modes set their own extents.
    void setMapMode(uint32_t mode);
};

// True when `m` can be inverted and has finite values, so cairo accepts it.
bool usableMatrix(const cairo_matrix_t& m);

} // namespace corvane::emf
