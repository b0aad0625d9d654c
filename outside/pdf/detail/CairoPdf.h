#pragma once
// A PDF file drawn with cairo into an anonymous temporary file, one page at a time, and read back
// with qpdf once finished. Everything drawn into one file shares its embedded font subsets.

#include <cstdio>
#include <functional>
#include <memory>

#include <cairo.h>
#include <qpdf/QPDF.hh>

namespace pdf::detail {

class CairoPdf {
public:
    CairoPdf();
    ~CairoPdf();
    CairoPdf(const CairoPdf&) = delete;
    CairoPdf& operator=(const CairoPdf&) = delete;

    // Adds a page of width × height points (at least 1 × 1) and lets `draw` paint it; cairo's
    // coordinates run from the top-left corner in points.
    void addPage(double width, double height, const std::function<void(cairo_t*)>& draw);
    // Writes what is still pending (the font subsets above all); no page can be added after.
    // Throws std::runtime_error when cairo could not write.
    void finish();
    bool finished() const { return finished_; }
    int pageCount() const { return pages_; }

    // Opens the finished file. The QPDF reads from this object's file: keep this object alive.
    std::unique_ptr<QPDF> open() const;

private:
    FILE* file_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    int pages_ = 0;
    bool finished_ = false;
};

} // namespace pdf::detail
