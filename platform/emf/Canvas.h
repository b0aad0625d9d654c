#pragma once
// What the player draws on: the part of a cairo context that playback uses, with cairo's
// meaning, so one playback drives a cairo surface (CairoCanvas: images, thumbnails) or a writer
// of PDF page content of our own.
//
// As in cairo, points are given in user space (the current matrix maps it to device space) and
// are fixed in device space as they are added; line widths and dashes are taken in the user
// space that is current when a path is stroked. Patterns and the scaled fonts of glyph runs are
// cairo objects either way: a canvas that is not cairo reads them through cairo's accessors.

#include <cstdint>
#include <span>
#include <string_view>

#include <cairo.h>

#include "platform/emf/Path.h"

namespace corvane::emf {

struct FontFace;

// Glyphs of one face at one size, with the characters they stand for.
struct GlyphRun {
    const FontFace* face = nullptr;
    cairo_scaled_font_t* font = nullptr;      // the face at this size in the current user space
    std::span<const cairo_glyph_t> glyphs;    // user-space origins
    // UTF-8 text and one cluster per glyph; empty when the glyphs carry no characters.
    std::string_view utf8;
    std::span<const cairo_text_cluster_t> clusters;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // --- state (save and restore cover everything below, the clip included) ---
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual cairo_matrix_t matrix() const = 0;
    virtual void setMatrix(const cairo_matrix_t& m) = 0;
    void identityMatrix()
    {
        cairo_matrix_t m;
        cairo_matrix_init_identity(&m);
        setMatrix(m);
    }

    // --- the current path ---
    virtual void newPath() = 0;
    virtual void newSubPath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void closePath() = 0;
    virtual void rectangle(double x, double y, double w, double h) = 0;
    // cairo_arc, or cairo_arc_negative when `negative`.
    virtual void arc(double xc, double yc, double radius, double a1, double a2, bool negative) = 0;
    virtual bool hasCurrentPoint() const = 0;
    // The current path in device space, curves kept or flattened.
    virtual Path copyPath(bool flat) const = 0;
    // Appends `path`, taken in user space.
    virtual void appendPath(const Path& path) = 0;
    // The box of the current path in user space.
    virtual void pathExtents(double& x1, double& y1, double& x2, double& y2) const = 0;
    // Adds the outlines of the glyphs to the path.
    virtual void glyphPath(const GlyphRun& run) = 0;

    // --- how the next operations paint ---
    virtual void setSourceRgba(double r, double g, double b, double a) = 0;
    void setSourceRgb(double r, double g, double b) { setSourceRgba(r, g, b, 1); }
    virtual void setSource(cairo_pattern_t* pattern) = 0;
    virtual void setOperator(cairo_operator_t op) = 0;
    virtual void setFillRule(cairo_fill_rule_t rule) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setLineCap(cairo_line_cap_t cap) = 0;
    virtual void setLineJoin(cairo_line_join_t join) = 0;
    virtual void setMiterLimit(double limit) = 0;
    virtual void setDash(const double* dashes, int count, double offset) = 0;

    // --- painting ---
    virtual void fill(bool preserve = false) = 0;
    virtual void stroke(bool preserve = false) = 0;
    virtual void clip() = 0; // intersects the clip with the current path, which it clears
    virtual void paint(double alpha = 1) = 0;
    virtual void showGlyphs(const GlyphRun& run) = 0;

    // A stretch of output that stands for `text` when the page is searched or copied (a text
    // record whose letters are placed one by one). Spans do not nest.
    virtual void beginActualText(std::u16string_view text) { (void)text; }
    virtual void endActualText() {}

    // The cairo context behind the canvas when its target's pixels can be read back (an image
    // surface), for operations computed pixel by pixel; null otherwise.
    virtual cairo_t* readableCairo() { return nullptr; }
    // CAIRO_STATUS_SUCCESS while the canvas can still draw.
    virtual cairo_status_t status() const = 0;
};

// Scoped save and restore.
class CanvasSave {
public:
    explicit CanvasSave(Canvas& canvas) : canvas_(canvas) { canvas_.save(); }
    ~CanvasSave() { canvas_.restore(); }
    CanvasSave(const CanvasSave&) = delete;
    CanvasSave& operator=(const CanvasSave&) = delete;

private:
    Canvas& canvas_;
};

} // namespace corvane::emf
