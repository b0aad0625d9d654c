/*
 * Keeps a clip as an optional shared cairo region of device rectangles plus a list of clip paths
 * in canvas device space; neither present means no clip. combine, intersect, exclude and offset
 * update them, and apply turns them into cairo clips on a canvas. A region may be shared with
 * copies of the ClipRegion, so each change goes through writable, which copies a region held
 * elsewhere first. Modes that need "everything outside" start from the caller's universe
 * rectangle.
 */
#include "platform/emf/ClipRegion.h"

namespace corvane::emf {

namespace {

std::shared_ptr<cairo_region_t> share(cairo_region_t* r)
{
    // The last shared owner destroys the region with cairo's destructor.
    return std::shared_ptr<cairo_region_t>(r, [](cairo_region_t* p) { cairo_region_destroy(p); });
}

cairo_region_t* fromRects(const std::vector<cairo_rectangle_int_t>& rects)
{
    return cairo_region_create_rectangles(rects.data(), int(rects.size()));
}

} // namespace

cairo_region_t* ClipRegion::writable()
{
    // Saved device contexts share regions; copy before the first change.
    if (region_.use_count() > 1)
        region_ = share(cairo_region_copy(region_.get()));
    return region_.get();
}

void ClipRegion::reset()
{
    region_.reset();
    paths_.clear();
}

void ClipRegion::intersect(const cairo_rectangle_int_t& rect)
{
    // No region means no limit, so the intersection is the rectangle itself.
    if (!region_)
        region_ = share(cairo_region_create_rectangle(&rect));
    else
        cairo_region_intersect_rectangle(writable(), &rect);
}

void ClipRegion::exclude(const cairo_rectangle_int_t& rect, const cairo_rectangle_int_t& universe)
{
    // With no limit, the result is the universe minus the rectangle, e.g. 0,0,100,100 minus
    // 10,10,20,20 leaves a frame; paths are untouched.
    if (!region_)
        region_ = share(cairo_region_create_rectangle(&universe));
    cairo_region_subtract_rectangle(writable(), &rect);
}

void ClipRegion::combine(const std::vector<cairo_rectangle_int_t>& rects, uint32_t mode,
                         const cairo_rectangle_int_t& universe)
{
    if (mode == RGN_COPY) {
        paths_.clear();
        // RGN_COPY replaces region and paths; empty rects leave no clip at all.
        region_ = rects.empty() ? nullptr : share(fromRects(rects));
        return;
    }
    // Built for every other mode, and simply dropped for an unknown one.
    std::shared_ptr<cairo_region_t> other = share(fromRects(rects));
    switch (mode) {
    case RGN_AND:
        if (!region_)
            region_ = other;
        else
            cairo_region_intersect(writable(), other.get());
        break;
    case RGN_OR:
        if (region_)
            cairo_region_union(writable(), other.get());
        // With no limit yet, the union is still everything.
        break;
    case RGN_XOR:
        if (!region_)
            region_ = share(cairo_region_create_rectangle(&universe));
        cairo_region_xor(writable(), other.get());
        break;
    case RGN_DIFF:
        if (!region_)
            region_ = share(cairo_region_create_rectangle(&universe));
        cairo_region_subtract(writable(), other.get());
        break;
    default:
        break;
    }
}

void ClipRegion::combine(std::shared_ptr<const ClipPath> path, uint32_t mode, const cairo_rectangle_int_t& universe)
{
    switch (mode) {
    case RGN_COPY:
        region_.reset();
        paths_.assign(1, std::move(path));
        break;
    case RGN_AND:
        paths_.push_back(std::move(path));
        break;
    case RGN_OR: {
        // Union with a curve: widen to the boxes of both.
        if (unlimited())
            break;
        // The result is the union of this path's box, the existing region and the boxes of all
        // stored paths; the paths are dropped, so the clip becomes rectangles and can only grow.
        cairo_rectangle_int_t box = path->deviceBox;
        std::shared_ptr<cairo_region_t> merged = share(cairo_region_create_rectangle(&box));
        if (region_)
            cairo_region_union(merged.get(), region_.get());
        for (const auto& p : paths_)
            cairo_region_union_rectangle(merged.get(), &p->deviceBox);
        paths_.clear();
        region_ = merged;
        break;
    }
    case RGN_DIFF:
    case RGN_XOR:
        // Not representable with rectangles and intersected paths; the clip stays as it was
        // except that the region is bounded, so nothing outside the universe is drawn.
        if (!region_)
            region_ = share(cairo_region_create_rectangle(&universe));
        break;
    default:
        break;
    }
}

void ClipRegion::offset(int dx, int dy)
{
    // Only the region moves; stored paths keep their device coordinates.
    if (region_)
        cairo_region_translate(writable(), dx, dy);
}

void ClipRegion::intersect(const ClipRegion& other)
{
    if (other.region_) {
        if (!region_)
            region_ = other.region_;
        else
            cairo_region_intersect(writable(), other.region_.get());
    }
    // Other's paths are appended by pointer, so both clips share the same ClipPath objects.
    paths_.insert(paths_.end(), other.paths_.begin(), other.paths_.end());
}

void ClipRegion::apply(Canvas& canvas) const
{
    if (region_) {
        canvas.newPath();
        // All rectangles go into one path filled with the winding rule and clip through the
        // current matrix, which maps metafile device units.
        const int n = cairo_region_num_rectangles(region_.get());
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region_.get(), i, &r);
            canvas.rectangle(r.x, r.y, r.width, r.height);
        }
        canvas.setFillRule(CAIRO_FILL_RULE_WINDING);
        canvas.clip();
    }
    if (!paths_.empty()) {
        const cairo_matrix_t saved = canvas.matrix();
        // Stored paths are already in device space, so the identity matrix keeps them in place;
        // each path clips separately with its own rule, so their intersection results, and the
        // matrix is restored after since the clip stays fixed in device space.
        canvas.identityMatrix();
        for (const auto& p : paths_) {
            canvas.newPath();
            canvas.appendPath(p->path);
            canvas.setFillRule(p->rule);
            canvas.clip();
        }
        canvas.setMatrix(saved);
    }
}

} // namespace corvane::emf
