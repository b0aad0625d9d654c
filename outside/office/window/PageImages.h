#pragma once
// The pages of a document as the host shows them on screen: laid out and drawn exactly as they
// are printed (each page a metafile), played into images at a zoom.

#include <QImage>

#include <filesystem>
#include <vector>

namespace corvane::office::window {

// The pages of the Word document at `file` at `pixelsPerPoint`; throws what opening throws.
std::vector<QImage> RenderWordPages(const std::filesystem::path& file, double pixelsPerPoint);

} // namespace corvane::office::window
