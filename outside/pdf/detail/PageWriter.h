#pragma once
// A canvas that writes PDF page content: playback becomes content operators directly, with the
// page's resources (fonts of the document's FontSet, pictures, patterns and shadings of its
// ObjectSet, graphics states) named in a resource dictionary.
//
// Device space is the page in points from its top-left corner, y downwards, as for a cairo PDF
// surface; the content starts by turning it into PDF's space. Paths are kept in device space and
// written there; a stroke under a matrix that is not the identity is written inside q … Q in its
// own user space, so widths and dashes keep their meaning. Text is written with the glyph ids of
// the face as codes (Identity-H), each glyph where the player placed it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/pdf/detail/ContentBuffer.h"
#include "outside/pdf/detail/FontSet.h"
#include "outside/pdf/detail/ObjectSet.h"
#include "platform/emf/Canvas.h"

namespace pdf::detail {

class PageWriter final : public corvane::emf::Canvas {
public:
    PageWriter(double width, double height, FontSet& fonts, ObjectSet& objects);
    ~PageWriter() override;

    // The content stream, every open save and span closed; call once, after playing.
    std::string finish();
    // The page's /Resources dictionary, "@" references as ObjectSet describes.
    std::string resources() const;
    const FontSet::Uses& fontUses() const { return uses_; }

    // --- Canvas ---
    void save() override;
    void restore() override;
    cairo_matrix_t matrix() const override { return st_.ctm; }
    void setMatrix(const cairo_matrix_t& m) override { st_.ctm = m; }

    void newPath() override { path_.clear(); }
    void newSubPath() override { path_.newFigure(); }
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void closePath() override { path_.close(); }
    void rectangle(double x, double y, double w, double h) override;
    void arc(double xc, double yc, double radius, double a1, double a2, bool negative) override;
    bool hasCurrentPoint() const override { return path_.hasCurrentPoint(); }
    corvane::emf::Path copyPath(bool flat) const override;
    void appendPath(const corvane::emf::Path& path) override;
    void pathExtents(double& x1, double& y1, double& x2, double& y2) const override;
    void glyphPath(const corvane::emf::GlyphRun& run) override;

    void setSourceRgba(double r, double g, double b, double a) override;
    void setSource(cairo_pattern_t* pattern) override;
    void setOperator(cairo_operator_t op) override { st_.op = op; }
    void setFillRule(cairo_fill_rule_t rule) override { st_.fillRule = rule; }
    void setLineWidth(double width) override { st_.lineWidth = width; }
    void setLineCap(cairo_line_cap_t cap) override { st_.cap = cap; }
    void setLineJoin(cairo_line_join_t join) override { st_.join = join; }
    void setMiterLimit(double limit) override { st_.miter = limit; }
    void setDash(const double* dashes, int count, double offset) override;

    void fill(bool preserve) override;
    void stroke(bool preserve) override;
    void clip() override;
    void paint(double alpha) override;
    void showGlyphs(const corvane::emf::GlyphRun& run) override;

    void beginActualText(std::u16string_view text) override;
    void endActualText() override;

    cairo_status_t status() const override { return CAIRO_STATUS_SUCCESS; }

private:
    struct Source {
        double r = 0, g = 0, b = 0, a = 1;
        std::shared_ptr<cairo_pattern_t> pattern; // null: the colour
        cairo_matrix_t locked{1, 0, 0, 1, 0, 0};  // the user space the pattern was set in
    };
    struct State {
        cairo_matrix_t ctm{1, 0, 0, 1, 0, 0};
        Source source;
        cairo_operator_t op = CAIRO_OPERATOR_OVER;
        cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_WINDING;
        double lineWidth = 2, miter = 10;
        cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
        cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
        std::vector<double> dash;
        double dashOffset = 0;
    };
    // What the PDF graphics state holds, so unchanged values are not written again.
    struct Written {
        std::string fill = "0 0 0", stroke = "0 0 0"; // colour operands; "" for a pattern
        std::string fillPattern, strokePattern;
        std::string graphicsState; // name of the ExtGState in effect, "" for the defaults
        double lineWidth = 1, miter = 10;
        int cap = 0, join = 0;
        std::string dash = "[] 0";
        std::string font;          // "/F3" when set with size 1
        int textRender = 0;
    };
    struct Frame {
        State state;
        Written written;       // before its q
        bool opened = false;   // its q is written
    };

    void openFrames();
    // Writes a path in device space, or in the user space `deviceToUser` leads to. An area
    // (`area`: filled or clipped) writes each figure that outlines a box along the axes as a
    // rectangle, as viewers align those to pixels.
    void writePath(const corvane::emf::Path& path, const cairo_matrix_t* deviceToUser, int decimals, bool area);
    // Sets what fills (or strokes) paint with for a colour or tiling source; false when the
    // source needs drawing of its own (pictures, gradients).
    bool useSourceFor(bool stroking, double alpha);
    void useGraphicsState(cairo_operator_t op, double fillAlpha, double strokeAlpha);
    // Paints the current pattern source over the current clip (and `clipPath` when given).
    void paintPattern(const corvane::emf::Path* clipPath, double alpha);
    std::string imageName(cairo_surface_t* surface, bool interpolate);
    uint32_t imageObject(cairo_surface_t* surface, bool interpolate);
    std::string tilingPatternName(cairo_pattern_t* pattern, const cairo_matrix_t& locked);
    std::string shadingName(cairo_pattern_t* pattern, const cairo_matrix_t& patternToDevice);
    std::string resourceName(std::map<std::string, std::string>& names, const char* prefix, std::string value);
    static cairo_matrix_t multiply(const cairo_matrix_t& first, const cairo_matrix_t& then);

    double width_, height_;
    FontSet& fonts_;
    ObjectSet& objects_;
    ContentBuffer out_;
    State st_;
    Written wr_;
    std::vector<Frame> frames_;
    corvane::emf::Path path_;
    bool inSpan_ = false;
    bool blends_ = false; // a blend mode other than Normal was used

    // Resource names by the value they stand for.
    std::map<std::string, std::string> xobjects_, patterns_, shadings_, states_;
    std::map<uint32_t, std::string> fontNames_;
    // Pictures already written by this page, by surface (kept alive while the page is drawn).
    std::map<std::pair<cairo_surface_t*, bool>, std::pair<std::shared_ptr<cairo_surface_t>, uint32_t>> surfaces_;
    FontSet::Uses uses_;
};

} // namespace pdf::detail
