#pragma once
// The player's working state for one metafile, shared by the files that draw each kind of record
// (shapes and paths, text, bitmaps, clipping). Not part of the public interface: see Player.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/emf/Canvas.h"
#include "platform/emf/ClipRegion.h"
#include "platform/emf/DeviceContext.h"
#include "platform/emf/Dib.h"
#include "platform/emf/GdiObjects.h"
#include "platform/emf/Player.h"
#include "platform/emf/RecordReader.h"

namespace corvane::emf {

std::shared_ptr<cairo_pattern_t> sharePattern(cairo_pattern_t* pattern);

// What a drawing call puts down before it mixes with the page: one colour, or a pattern (a
// brush's tiles, a bitmap) whose transparent pixels leave the page alone.
struct Ink {
    uint32_t colour = 0; // COLORREF; for a pattern, the colour that stands for it where one must
    std::shared_ptr<cairo_pattern_t> pattern; // its matrix maps the user space it is drawn in
};

class Playback {
public:
    Playback(const Metafile& metafile, Canvas& canvas, const PlayOptions& options);
    PlayReport run();

    struct TextRun; // one string of a text record, as read

private:
    void dispatch(uint32_t type, const RecordReader& r);
    void state(uint32_t type, const RecordReader& r);

    // --- transforms (Playback.cpp) ---
    // Sets the context's matrix so user units are logical units; false when the mapping is
    // degenerate (nothing can be drawn with it).
    bool useLogical();
    void useDevice() { cv_.setMatrix(base_); }
    cairo_matrix_t logicalMatrix() const;
    PointD toDevice(PointD logical) const;
    cairo_rectangle_int_t deviceRect(double l, double t, double r, double b) const;
    // Applies the clip when it changed; call before drawing (never inside a path bracket).
    void prepare();
    void saveDc();
    void restoreDc(int32_t which);

    // --- shapes and paths (PlayShapes.cpp) ---
    template <class Build>
    void shape(bool filled, Build&& build);
    void fillCurrent();
    void strokeCurrent();
    // Whether strokeCurrent() would draw with the current pen and mix mode.
    bool penDraws() const;
    // Closes the current figure, unless the shape being built is only filled.
    void closeFigure();
    // The ink of a brush, its tiles laid in device pixels from the brush origin; false for a
    // null brush.
    bool brushInk(const Brush& brush, Ink& ink) const;
    // A COLORREF with palette indices resolved.
    uint32_t resolve(uint32_t colorRef) const;
    void setColour(uint32_t colorRef, double alpha = 1);
    void addArc(const RecordReader& r, int kind);
    void angleArc(const RecordReader& r);
    void poly(uint32_t type, const RecordReader& r);
    void polyPoly(uint32_t type, const RecordReader& r);
    void polyDraw(const RecordReader& r, bool small);
    void pathRecord(uint32_t type, const RecordReader& r);
    void gradientFill(const RecordReader& r);
    void setPixel(const RecordReader& r);
    void lineTo(const RecordReader& r);
    void flushLines();
    bool keepsLines(uint32_t type, const RecordReader& r) const;

    // --- text (PlayText.cpp) ---
    void extTextOut(const RecordReader& r, bool wide);
    void polyTextOut(const RecordReader& r, bool wide);
    void smallTextOut(const RecordReader& r);
    void drawText(const TextRun& run);

    // --- bitmaps (PlayBitmaps.cpp) ---
    // A blit record as read: where it draws, from which part of its bitmap, and how.
    struct Blit {
        double xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
        double xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
        uint32_t rop = 0xCC0020; // SRCCOPY
        double alpha = 1;
        Dib dib; // no surface: the record draws with the brush alone
    };
    // False when the record draws nothing.
    bool readBlit(uint32_t type, const RecordReader& r, Blit& blit);
    // BITBLT, STRETCHBLT, MASKBLT, ALPHABLEND, TRANSPARENTBLT and STRETCHDIBITS.
    void blit(uint32_t type, const RecordReader& r);
    bool maskedPicture(uint32_t type, const RecordReader& r);
    void setDiBitsToDevice(const RecordReader& r);
    void drawDib(const Dib& dib, double sx, double sy, double sw, double sh, double dx, double dy,
                 double dw, double dh, uint32_t rop, double alpha);
    void patBlt(double x, double y, double w, double h, uint32_t rop);

    // --- raster operations (PlayRasterOps.cpp) ---
    // Draws with the ternary raster operation `code`: `pattern` is P (the pen or brush), `source`
    // S (the bitmap of a blit). `cover` makes the cairo call that covers the area (a fill, stroke
    // or paint keeping the path) with the source and operator set for it; it may be called once
    // per step of the operation, or not at all.
    void mix(uint8_t code, const Ink& pattern, const Ink* source, const std::function<void()>& cover);
    bool mixExact(uint8_t code, const Ink& pattern, const Ink* source, const std::function<void()>& cover);
    // Whether the target's pixels can be read (an image), so operations are computed exactly.
    bool exactTarget() const;

    // --- clipping and regions (PlayClipping.cpp) ---
    void clipRecord(uint32_t type, const RecordReader& r);
    void regionRecord(uint32_t type, const RecordReader& r);
    void selectClipPath(uint32_t mode);

    const Metafile& metafile_;
    Canvas& cv_;
    PlayOptions options_;
    DeviceScale scale_;
    cairo_matrix_t base_{};          // device units of the metafile to the context's space
    double minDeviceWidth_ = 1;      // the thinnest line, in device units
    cairo_rectangle_int_t universe_{}; // "everything" in device units
    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    ObjectTable objects_;
    std::shared_ptr<const Palette> palette_;

    bool inPath_ = false;
    // False while a shape that is only filled is built: filling closes its figures itself, and
    // a closing would cost the PDF a move to each figure's start.
    bool closeFigures_ = true;
    std::shared_ptr<const Path> path_; // the closed bracket's path, device space of the canvas
    bool pathWidened_ = false;
    bool clipDirty_ = true;
    // Runs of LINETO records are stroked as one path when the next other record comes.
    bool linesPending_ = false;
    bool lineContinues_ = false; // the pending path ends at the current position
    std::vector<PointD> pendingPixels_; // SETPIXELV in the pen's colour, device units
    std::shared_ptr<const Pen> linesPen_; // the pen the pending lines are drawn with
    PlayReport report_;
    size_t current_ = 0; // the record being played
    size_t skip_ = 0;    // records after it that it drew too
};

} // namespace corvane::emf
