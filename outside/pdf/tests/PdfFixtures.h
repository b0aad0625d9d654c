#pragma once
// Fixtures for the library's tests and tools: metafile pages to play, and the written file read
// back through qpdf and checked by the qpdf program.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

namespace pdf::test {

// Writes a one-page metafile of widthPx × heightPx pixels at 96 dpi (816 × 1056 is US Letter,
// 612 × 792 points) with a frame, a filled box, a bitmap and the given lines of text in Arial.
std::string writeEmfPage(const std::string& path, const std::u16string& text,
                         int widthPx = 816, int heightPx = 1056);

// Opens a written file (with a password when it is encrypted); throws when qpdf cannot.
std::unique_ptr<QPDF> openPdf(const std::string& path, const std::string& password = "");

// Runs a program (found on the path) with an argument vector; its exit status, -1 when it could
// not be started, and in `output` what it wrote to standard output and error.
int runProgram(std::vector<std::string> args, std::string* output = nullptr);

// Runs "qpdf --check" on the file as a separate process; the exit status (0: no errors or
// warnings) and, in `output`, what it printed.
int qpdfCheck(const std::string& path, const std::string& password, std::string* output = nullptr);

// A page rendered by pdftoppm at 72 dpi, one pixel a point.
struct Image {
    int width = 0, height = 0;
    std::string rgb;

    // The pixel at (x, y) in page points from the lower-left corner.
    const unsigned char* at(double x, double y) const
    {
        const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (py * width + px) * 3;
    }
    // 0xRRGGBB of the pixel at (x, y).
    uint32_t colour(double x, double y) const
    {
        const unsigned char* p = at(x, y);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // Pixels in the box (page points) for which `test` holds.
    template <class Test> int count(double l, double b, double r, double t, Test test) const
    {
        int n = 0;
        for (double y = b; y < t; ++y)
            for (double x = l; x < r; ++x)
                n += test(at(x, y));
        return n;
    }
};

// Page `page` (1-based) of the file rendered at 72 dpi into `prefix`.ppm; an empty image when
// pdftoppm is not there or fails.
Image renderPage(const std::string& pdfPath, const std::string& prefix, int page = 1);

} // namespace pdf::test
