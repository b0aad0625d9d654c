#pragma once
// Pictures read from files for watermarks: PNG, JPEG and BMP, told apart by their first bytes.

#include <string>
#include <vector>

#include <cairo.h>

namespace pdf::detail {

// An image surface (ARGB32 or RGB24) or null when the file cannot be read as a picture. A JPEG
// keeps its original bytes attached, so a PDF surface embeds them unchanged. The caller destroys
// the surface.
cairo_surface_t* loadPicture(const std::string& path);
// The same for a file's bytes.
cairo_surface_t* decodePicture(std::vector<unsigned char> bytes);

} // namespace pdf::detail
