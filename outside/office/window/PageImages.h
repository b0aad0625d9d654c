#pragma once
// The pages of a document as the host shows them on screen: laid out and drawn exactly as they
// are printed (each page a metafile), played into images at a zoom.

#include "outside/office/package/DocumentKind.h"

#include <QImage>

#include <filesystem>
#include <vector>

namespace corvane::office::window {

// The printed pages of the document at `file` (a Word document, a workbook's sheets, a
// presentation's slides) at `pixelsPerPoint`; throws what opening throws.
std::vector<QImage> RenderPages(DocumentKind kind, const std::filesystem::path& file, double pixelsPerPoint);

} // namespace corvane::office::window
