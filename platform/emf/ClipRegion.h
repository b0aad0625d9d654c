#pragma once
// The clipping state of a device context: a region of device-unit rectangles (the form regions
// take in a metafile), intersected with any clip paths. Regions combine exactly with the five
// region modes; paths intersect exactly and combine in the other modes by their bounding boxes.

#include <cstdint>
#include <memory>
#include <vector>

#include <cairo.h>

#include "platform/emf/Canvas.h"

namespace corvane::emf {

enum RegionMode : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// A path outline kept in the device space of the canvas, with its fill rule and its bounding box
// in device units of the metafile.
struct ClipPath {
    Path path;
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
    cairo_rectangle_int_t deviceBox{};
};

class ClipRegion {
public:
    // No clipping at all. `universe` (below) bounds "everything" in device units, for modes
    // that subtract from it.
    bool unlimited() const { return !region_ && paths_.empty(); }

    void reset();
    void intersect(const cairo_rectangle_int_t& rect);
    void exclude(const cairo_rectangle_int_t& rect, const cairo_rectangle_int_t& universe);
    // `rects` empty with RGN_COPY resets the clip.
    void combine(const std::vector<cairo_rectangle_int_t>& rects, uint32_t mode, const cairo_rectangle_int_t& universe);
    void combine(std::shared_ptr<const ClipPath> path, uint32_t mode, const cairo_rectangle_int_t& universe);
    void offset(int dx, int dy);
    // This clip intersected with `other` (the meta region takes in the clip region).
    void intersect(const ClipRegion& other);

    // Clips the canvas to this region. Its current matrix must map device units of the
    // metafile (paths are stored in the canvas's device space and need no matrix).
    void apply(Canvas& canvas) const;


private:
    cairo_region_t* writable();
    std::shared_ptr<cairo_region_t> region_; // null: no rectangle limit
    std::vector<std::shared_ptr<const ClipPath>> paths_;
};

} // namespace corvane::emf
