#pragma once
// The button faces of the add-in's toolbar button and menu item: 16 x 16 pixels, 24 bits per
// pixel, one per host (bitmaps 201 Word, 202 Excel, 205 PowerPoint): a page with a folded
// corner and a red band, lined in the host's colour.

#include "platform/clipboard/Clipboard.h"

#include <optional>

namespace corvane::addin {

// None for an id that is no button face.
std::optional<platform::Bitmap> LoadButtonFace(int bitmapId);

} // namespace corvane::addin
