/*
 * Draws a picture cut into a 3 by 3 grid by margins: corners at their own size, edges and centre
 * stretched or tiled. DrawNineGrid picks the pixmap for the painter's device pixel ratio and works
 * out the cuts in logical pixels. It then turns the source rectangles back into device pixels for
 * FillPart.
 */
#include "CORVANE/ui/skin/NineGrid.h"

#include <algorithm>

namespace corvane::ui {

namespace {

// Fills `target` with the part `source` of `pixmap` (device pixels), stretched or repeated.
void FillPart(QPainter& painter, const QRectF& target, const QPixmap& pixmap, const QRectF& source,
              bool tile) {
    // Parts of zero size, such as those left by zero margins, are skipped.
    if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return;
    if (!tile) {
        painter.drawPixmap(target, pixmap, source);
        return;
    }
    const qreal ratio = pixmap.devicePixelRatio();
    // The tile step is in logical pixels: a 20 device-pixel source at ratio 2 repeats every 10
    // logical pixels.
    const qreal stepX = source.width() / ratio, stepY = source.height() / ratio;
    painter.save();
    // The clip cuts the last tiles in each row and column at the target's edge.
    painter.setClipRect(target, Qt::IntersectClip);
    for (qreal y = target.top(); y < target.bottom(); y += stepY)
        for (qreal x = target.left(); x < target.right(); x += stepX)
            painter.drawPixmap(QRectF(x, y, stepX, stepY), pixmap, source);
    painter.restore();
}

} // namespace

void DrawNineGrid(QPainter& painter, const QRect& target, const SkinPicture& picture,
                  QMargins margins, Sizing sizing) {
    // A painter with no device is treated as ratio 1.
    const QPixmap& pixmap =
        picture.For(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    if (pixmap.isNull() || target.isEmpty()) return;
    const qreal ratio = pixmap.devicePixelRatio();
    const QSizeF size = QSizeF(pixmap.size()) / ratio;

    // The cut can be no larger than the picture, and the target's corners no larger than it.
    qreal left = std::clamp<qreal>(margins.left(), 0, size.width());
    // The right cut is limited to what the left cut leaves. Example: in a picture 30 wide with a
    // left of 20, a right of 20 becomes 10.
    qreal right = std::clamp<qreal>(margins.right(), 0, size.width() - left);
    qreal top = std::clamp<qreal>(margins.top(), 0, size.height());
    qreal bottom = std::clamp<qreal>(margins.bottom(), 0, size.height() - top);
    // Example: margins of 10 and 10 in a 12-wide target give a shrink of 0.6, so each corner is 6
    // wide. The middle column becomes zero wide, and FillPart skips it.
    qreal shrinkX = left + right > target.width() ? target.width() / (left + right) : 1.0;
    qreal shrinkY = top + bottom > target.height() ? target.height() / (top + bottom) : 1.0;

    const qreal srcX[4] = {0, left, size.width() - right, size.width()};
    const qreal srcY[4] = {0, top, size.height() - bottom, size.height()};
    // The target's far edges are one past its last pixel (QRectF of a QRect, not its right()).
    const qreal x0 = target.x(), x1 = target.x() + target.width();
    const qreal y0 = target.y(), y1 = target.y() + target.height();
    const qreal dstX[4] = {x0, x0 + left * shrinkX, x1 - right * shrinkX, x1};
    const qreal dstY[4] = {y0, y0 + top * shrinkY, y1 - bottom * shrinkY, y1};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            bool centre = row == 1 && col == 1;
            // With FrameOnly the centre is left undrawn, so whatever lies beneath shows through.
            if (centre && sizing == Sizing::FrameOnly) continue;
            bool corner = row != 1 && col != 1;
            QRectF source(QPointF(srcX[col] * ratio, srcY[row] * ratio),
                          QPointF(srcX[col + 1] * ratio, srcY[row + 1] * ratio));
            QRectF dest(QPointF(dstX[col], dstY[row]), QPointF(dstX[col + 1], dstY[row + 1]));
            // Corners are never tiled. Edges and the centre tile only with Sizing::Tile.
            FillPart(painter, dest, pixmap, source, !corner && sizing == Sizing::Tile);
        }
    }
}

} // namespace corvane::ui
