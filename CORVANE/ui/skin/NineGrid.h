#pragma once
// Drawing a picture cut into nine parts: the corners keep their size, the edges stretch (or
// repeat) in one direction and the centre in both.

#include "CORVANE/ui/skin/SkinTypes.h"

#include <QMargins>
#include <QPainter>
#include <QRect>

namespace corvane::ui {

// Draws `picture` into `target`; `margins` (pixels of a 96 dpi screen) mark the cut. Margins
// larger than the target shrink proportionally, so a small control still shows whole corners.
void DrawNineGrid(QPainter& painter, const QRect& target, const SkinPicture& picture,
                  QMargins margins, Sizing sizing);

} // namespace corvane::ui
