/*
 * Defines the CairoCanvas members that take more than one cairo call: reading the matrix, choosing
 * the arc direction, copying the current path into a Path and appending one back, and drawing
 * glyph runs. readableCairo hands out the context only for image targets whose pixels are 32-bit.
 */
#include "platform/emf/CairoCanvas.h"

namespace corvane::emf {

namespace {

// An errored cairo path gives an empty Path; otherwise each element's header.length counts the
// header and its points, so i steps over whole elements, e.g. four slots for a curve.
Path fromCairo(cairo_path_t* cp)
{
    Path out;
    if (cp->status != CAIRO_STATUS_SUCCESS)
        return out;
    for (int i = 0; i < cp->num_data; i += cp->data[i].header.length) {
        const cairo_path_data_t* d = &cp->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO: out.moveTo(d[1].point.x, d[1].point.y); break;
        case CAIRO_PATH_LINE_TO: out.lineTo(d[1].point.x, d[1].point.y); break;
        case CAIRO_PATH_CURVE_TO:
            out.curveTo(d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y, d[3].point.x, d[3].point.y);
            break;
        case CAIRO_PATH_CLOSE_PATH: out.close(); break;
        }
    }
    return out;
}

} // namespace

cairo_matrix_t CairoCanvas::matrix() const
{
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return m;
}

void CairoCanvas::arc(double xc, double yc, double radius, double a1, double a2, bool negative)
{
    if (negative)
        cairo_arc_negative(cr_, xc, yc, radius, a1, a2);
    else
        cairo_arc(cr_, xc, yc, radius, a1, a2);
}

// The matrix is set to identity only for the copy and restored before anything else, so callers
// see no change of state; the cairo path is destroyed after conversion.
Path CairoCanvas::copyPath(bool flat) const
{
    // cairo hands the path back in user space; with an identity matrix that is device space.
    cairo_matrix_t saved;
    cairo_get_matrix(cr_, &saved);
    cairo_identity_matrix(cr_);
    cairo_path_t* cp = flat ? cairo_copy_path_flat(cr_) : cairo_copy_path(cr_);
    cairo_set_matrix(cr_, &saved);
    Path out = fromCairo(cp);
    cairo_path_destroy(cp);
    return out;
}

void CairoCanvas::appendPath(const Path& path)
{
    // Moves and lines take one point each, curves three and closes none, so the points must match
    // the ops in order and count; they go through the current matrix as user space.
    size_t at = 0;
    const auto& pts = path.points();
    for (Path::Op op : path.ops()) {
        switch (op) {
        case Path::Move: cairo_move_to(cr_, pts[at].x, pts[at].y); at += 1; break;
        case Path::Line: cairo_line_to(cr_, pts[at].x, pts[at].y); at += 1; break;
        case Path::Curve:
            cairo_curve_to(cr_, pts[at].x, pts[at].y, pts[at + 1].x, pts[at + 1].y, pts[at + 2].x, pts[at + 2].y);
            at += 3;
            break;
        case Path::Close: cairo_close_path(cr_); break;
        }
    }
}

void CairoCanvas::glyphPath(const GlyphRun& run)
{
    cairo_set_scaled_font(cr_, run.font);
    cairo_glyph_path(cr_, run.glyphs.data(), int(run.glyphs.size()));
}

void CairoCanvas::showGlyphs(const GlyphRun& run)
{
    cairo_set_scaled_font(cr_, run.font);
    // Without clusters the glyphs carry no text; otherwise the UTF-8 and clusters go along, flags
    // 0 meaning the clusters run forward.
    if (run.clusters.empty())
        cairo_show_glyphs(cr_, run.glyphs.data(), int(run.glyphs.size()));
    else
        cairo_show_text_glyphs(cr_, run.utf8.data(), int(run.utf8.size()), run.glyphs.data(), int(run.glyphs.size()),
                               run.clusters.data(), int(run.clusters.size()), cairo_text_cluster_flags_t(0));
}

cairo_t* CairoCanvas::readableCairo()
{
    cairo_surface_t* target = cairo_get_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    // Non-image targets and image formats other than ARGB32 and RGB24, such as A8, get null.
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24 ? cr_ : nullptr;
}

} // namespace corvane::emf
