/*
 * Renders a Metafile through play() onto cairo surfaces and reads the result back. renderPdf
 * streams a one-page PDF into memory. render draws either straight onto an ARGB image or first
 * onto a recording surface that is then painted onto the image. Image owns its surface and reports
 * pixels as 0xRRGGBB. pdfText writes the PDF into a temporary folder and runs pdftotext on it, and
 * toUtf32 and squeeze turn that output into a form the tests can search.
 */
#include "PlayerSupport.h"

#include <cairo-pdf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/TempDir.h"

// Passed to posix_spawnp so pdftotext runs with this process's environment.
extern char** environ;

namespace corvane::emf::test {

namespace {

// cairo's write callback: appends each chunk to the vector given as closure and never reports an
// error.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

PdfResult renderPdf(const Metafile& metafile)
{
    PdfResult result;
    const PageSize page = pageSize(metafile.header());
    // The closure points into result, which lives until the return, so it outlives the surface.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &result.bytes, page.width, page.height);
    cairo_t* cr = cairo_create(surface);
    result.report = play(metafile, cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF into result.bytes. The status is read afterwards so
    // that errors raised while finishing are included.
    cairo_surface_finish(surface);
    result.status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return result;
}

Image::~Image()
{
    if (surface)
        cairo_surface_destroy(surface);
}

uint32_t Image::rgb(int x, int y) const
{
    // Pending drawing must be flushed before the raw pixel data is read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // ARGB32 pixels are native 32-bit words 0xAARRGGBB, and the mask drops the alpha byte. x and y
    // must lie inside the image.
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] & 0xFFFFFF;
}

namespace {

Image render(const Metafile& metafile, int width, int height, bool recording)
{
    Image image;
    image.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_rectangle_t extents{0, 0, double(width), double(height)};
    // In the direct case, the extra reference is what the destroy at the end releases, leaving
    // image.surface alive.
    cairo_surface_t* target = recording ? cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents)
                                        : cairo_surface_reference(image.surface);
    cairo_t* cr = cairo_create(target);
    PlayOptions options;
    options.width = width;
    options.height = height;
    options.whiteBackground = true;
    options.hairline = 1;
    image.report = play(metafile, cr, options);
    cairo_destroy(cr);
    if (recording) {
        cairo_t* paint = cairo_create(image.surface);
        cairo_set_source_surface(paint, target, 0, 0);
        cairo_paint(paint);
        cairo_destroy(paint);
    }
    cairo_surface_destroy(target);
    return image;
}

} // namespace

Image renderImage(const Metafile& metafile, int width, int height)
{
    return render(metafile, width, height, false);
}

Image renderImageFromRecording(const Metafile& metafile, int width, int height)
{
    return render(metafile, width, height, true);
}

std::optional<std::string> pdfText(const std::vector<uint8_t>& pdf)
{
    corvane::test::TempDir dir;
    const std::string in = (dir / "page.pdf").string(), out = (dir / "page.txt").string();
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    }
    std::vector<std::string> args = {"pdftotext", "-q", "-raw", "-enc", "UTF-8", in, out};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code of 127 is taken as pdftotext not being runnable, and a child killed by a signal
    // also gives nothing. Any other exit code still reads the output file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return std::nullopt;
    std::ifstream f(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::u32string toUtf32(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the sequence length: 110xxxxx gives 2, 1110xxxx 3 and 11110xxx 4.
        // Anything else, including a stray continuation byte, becomes one character of its own
        // value.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

std::u32string squeeze(const std::u32string& text)
{
    std::u32string out;
    for (char32_t c : text)
        if (c > 0x20 && c != 0x7F && c != 0xA0 && c != 0xAD && c != 0x200B && c != 0xFEFF && !(c >= 0x2000 && c <= 0x200A))
            out.push_back(c);
    return out;
}

} // namespace corvane::emf::test

// fontconfig keeps its default language list and program name in caches it never frees; under
// the leak checker they show as leaks of the library, not of the player.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line is one rule; this one hides any leak whose stack passes through that library.
    return "leak:libfontconfig.so\n";
}
