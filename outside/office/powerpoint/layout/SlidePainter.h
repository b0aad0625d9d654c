#pragma once
// Draws one slide as a printed page of the slide's size: its background, the drawing it inherits
// from its master and layout, its shapes (fills, outlines, pictures, text frames, tables, groups),
// the footer, date and slide number as its header and footer flags say, and the markers of its
// comments when they print.

#include <functional>
#include <memory>

#include "outside/office/powerpoint/layout/TextLayout.h"

namespace corvane::office::powerpoint {

using PictureSource = std::function<std::shared_ptr<const print::Picture>(const std::string& part)>;

struct SlidePrintOptions {
    bool comments = false;
};

void paintSlide(print::PageCanvas& canvas, const Presentation& deck, size_t slideIndex, const SlidePrintOptions& options,
                const PictureSource& pictures);

// The number a slide shows (its position and the presentation's first number).
int slideNumberOf(const Presentation& deck, size_t slideIndex);

} // namespace corvane::office::powerpoint
