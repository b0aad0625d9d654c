/*
 * Implements Canvas by sending each call to one cairo context with the same arguments and cairo's
 * meaning; the header's inline members are single calls, and CairoCanvas.cpp holds the rest. The
 * canvas stores the context pointer without referencing or destroying it, so the context must
 * outlive the canvas, and state set through the canvas is the context's own.
 */
#pragma once
// The canvas of a cairo context: every call goes to cairo unchanged.

#include "platform/emf/Canvas.h"

namespace corvane::emf {

class CairoCanvas final : public Canvas {
public:
    // The pointer is stored as given; null is not checked.
    explicit CairoCanvas(cairo_t* cr) : cr_(cr) {}

    void save() override { cairo_save(cr_); }
    void restore() override { cairo_restore(cr_); }
    cairo_matrix_t matrix() const override;
    void setMatrix(const cairo_matrix_t& m) override { cairo_set_matrix(cr_, &m); }

    void newPath() override { cairo_new_path(cr_); }
    void newSubPath() override { cairo_new_sub_path(cr_); }
    void moveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void lineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) override
    {
        cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    }
    void closePath() override { cairo_close_path(cr_); }
    void rectangle(double x, double y, double w, double h) override { cairo_rectangle(cr_, x, y, w, h); }
    void arc(double xc, double yc, double radius, double a1, double a2, bool negative) override;
    // cairo_bool_t converts to bool, nonzero meaning a current point exists.
    bool hasCurrentPoint() const override { return cairo_has_current_point(cr_); }
    Path copyPath(bool flat) const override;
    void appendPath(const Path& path) override;
    void pathExtents(double& x1, double& y1, double& x2, double& y2) const override
    {
        cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    }
    void glyphPath(const GlyphRun& run) override;

    void setSourceRgba(double r, double g, double b, double a) override { cairo_set_source_rgba(cr_, r, g, b, a); }
    void setSource(cairo_pattern_t* pattern) override { cairo_set_source(cr_, pattern); }
    void setOperator(cairo_operator_t op) override { cairo_set_operator(cr_, op); }
    void setFillRule(cairo_fill_rule_t rule) override { cairo_set_fill_rule(cr_, rule); }
    void setLineWidth(double width) override { cairo_set_line_width(cr_, width); }
    void setLineCap(cairo_line_cap_t cap) override { cairo_set_line_cap(cr_, cap); }
    void setLineJoin(cairo_line_join_t join) override { cairo_set_line_join(cr_, join); }
    void setMiterLimit(double limit) override { cairo_set_miter_limit(cr_, limit); }
    void setDash(const double* dashes, int count, double offset) override { cairo_set_dash(cr_, dashes, count, offset); }

    // With preserve the path survives for a following stroke or clip; without it cairo clears the
    // path.
    void fill(bool preserve) override { preserve ? cairo_fill_preserve(cr_) : cairo_fill(cr_); }
    void stroke(bool preserve) override { preserve ? cairo_stroke_preserve(cr_) : cairo_stroke(cr_); }
    void clip() override { cairo_clip(cr_); }
    // Alpha below 1 paints with that alpha; 1 or more paints fully, so values above 1 act as 1.
    void paint(double alpha) override { alpha < 1 ? cairo_paint_with_alpha(cr_, alpha) : cairo_paint(cr_); }
    void showGlyphs(const GlyphRun& run) override;

    cairo_t* readableCairo() override;
    // Once cairo records an error the context stays in it and ignores further drawing.
    cairo_status_t status() const override { return cairo_status(cr_); }

private:
    // Borrowed context that receives every call.
    cairo_t* cr_;
};

} // namespace corvane::emf
