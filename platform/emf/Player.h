#pragma once
// Plays an enhanced metafile onto a cairo context with the drawing semantics of the format, so a
// spooled page becomes a PDF page (or an image) with real, selectable text.
//
//     Metafile mf = Metafile::fromFile(path);
//     PageSize size = pageSize(mf.header());             // points
//     cairo_surface_t* pdf = cairo_pdf_surface_create(out, size.width, size.height);
//     cairo_t* cr = cairo_create(pdf);
//     PlayReport report = play(mf, cr);                  // the frame fills the page
//
// Damaged records are skipped and counted; unknown records are skipped; nothing is thrown for the
// content of a file that Metafile accepted.

#include <cairo.h>

#include <cstddef>
#include <string>

#include "platform/emf/Canvas.h"
#include "platform/emf/Metafile.h"

namespace corvane::emf {

struct PageSize {
    double width = 0;  // points
    double height = 0;
};

// The page a metafile's frame describes, in points (1/72 in). Files with an empty frame take the
// size of their bounds on the reference device.
PageSize pageSize(const EmfHeader& header);

struct PlayOptions {
    // The rectangle, in the user space of the context, that the frame is mapped onto. A zero
    // width or height means the page size from pageSize() at (x, y).
    double x = 0, y = 0, width = 0, height = 0;
    // Fill the target rectangle with white before playing (images want it; PDF pages do not).
    bool whiteBackground = false;
    // The thinnest line drawn, in user units of the context: one-pixel pens of a fine reference
    // device stay visible. A quarter point suits PDF pages; one pixel suits images.
    double hairline = 0.25;
};

struct PlayReport {
    size_t records = 0;      // records seen
    size_t unknown = 0;      // records of types the player does not draw
    size_t damaged = 0;      // records too short or inconsistent for their structure, skipped
    std::string firstDamage; // why the first damaged record was skipped
    cairo_status_t status = CAIRO_STATUS_SUCCESS; // the context's status after playing

    bool ok() const { return status == CAIRO_STATUS_SUCCESS; }
};

// Plays `metafile` onto `cr`. The context's state (matrix, clip, source) is the same afterwards.
PlayReport play(const Metafile& metafile, cairo_t* cr, const PlayOptions& options = {});
// Plays `metafile` onto any canvas (Canvas.h), the canvas's state the same afterwards.
PlayReport play(const Metafile& metafile, Canvas& canvas, const PlayOptions& options = {});

} // namespace corvane::emf
