/*
 * Wraps a cairo PDF surface that streams into an anonymous temporary FILE. addPage sizes and draws
 * one page at a time, finish ends the surface and flushes the FILE, and open rereads the same FILE
 * with qpdf. Calls must come in that order. The FILE is closed only by the destructor, so a QPDF
 * returned by open needs this object alive.
 */
#include "outside/pdf/detail/CairoPdf.h"

#include <algorithm>
#include <stdexcept>

#include <cairo-pdf.h>

namespace pdf::detail {

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length)
{
    auto* file = static_cast<FILE*>(closure);
    // A short write returns a cairo error, which finish reports through the surface status.
    if (std::fwrite(data, 1, length, file) != length)
        return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CairoPdf::CairoPdf()
{
    file_ = std::tmpfile();
    if (!file_)
        throw std::runtime_error("cannot create a temporary file");
    // The 1 × 1 size is only a start; addPage sets each page's size.
    surface_ = cairo_pdf_surface_create_for_stream(writeToFile, file_, 1, 1);
    // Nothing here needs 1.5; 1.4 keeps transparency and works for every requested version.
    cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_4);
}

CairoPdf::~CairoPdf()
{
    if (surface_)
        cairo_surface_destroy(surface_);
    if (file_)
        std::fclose(file_);
}

void CairoPdf::addPage(double width, double height, const std::function<void(cairo_t*)>& draw)
{
    if (finished_)
        throw std::logic_error("pages added to a finished file");
    // Sizes below 1 point are raised to 1.
    cairo_pdf_surface_set_size(surface_, std::max(width, 1.0), std::max(height, 1.0));
    cairo_t* cr = cairo_create(surface_);
    try {
        draw(cr);
    } catch (...) {
        cairo_show_page(cr);
        cairo_destroy(cr);
        ++pages_;
        throw;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    ++pages_;
}

void CairoPdf::finish()
{
    if (finished_)
        return;
    finished_ = true;
    cairo_surface_finish(surface_);
    // The status is read before the surface is destroyed, so it includes errors from writing the
    // pending data.
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing the pages failed: ") +
                                 cairo_status_to_string(status));
    if (std::fflush(file_) != 0)
        throw std::runtime_error("cannot write the temporary file");
}

std::unique_ptr<QPDF> CairoPdf::open() const
{
    if (!finished_)
        throw std::logic_error("opening an unfinished file");
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    // cairo left the position at the end of the data, so reading starts again from the beginning.
    std::rewind(file_);
    // The false argument stops qpdf from closing the FILE, which this object still owns.
    pdf->processFile("drawn pages", file_, false);
    return pdf;
}

} // namespace pdf::detail
