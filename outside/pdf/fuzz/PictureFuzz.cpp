// Feeds arbitrary bytes to the picture decoders (PNG, JPEG, BMP) used for watermarks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/pdf/detail/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (cairo_surface_t* surface =
            pdf::detail::decodePicture(std::vector<unsigned char>(data, data + size)))
        cairo_surface_destroy(surface);
    return 0;
}
