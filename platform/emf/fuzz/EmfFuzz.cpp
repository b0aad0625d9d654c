// libFuzzer target: any bytes go through the reader, the page text and playback onto a cairo
// recording surface. Built with -DCORVANE_FUZZ=ON (clang); run with a folder of metafiles as seeds.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/emf/Metafile.h"
#include "platform/emf/PageText.h"
#include "platform/emf/Player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane::emf;
    try {
        const Metafile m = Metafile::fromBuffer(std::vector<uint8_t>(data, data + size));
        const std::u16string text = pageText(m);
        (void)text;

        cairo_rectangle_t extents{0, 0, 600, 800};
        cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* cr = cairo_create(surface);
        play(m, cr, PlayOptions{0, 0, 600, 800, true});
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    } catch (const EmfError&) {
        // Not a metafile: refused cleanly.
    }
    return 0;
}
