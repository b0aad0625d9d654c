/*
 * Draws the watermark dialog's preview: a scaled letter page with grey lines standing for text,
 * and the watermark from the dialog's CurrentLook. As an event filter it also paints the colour
 * swatch with the current colour. The widget covers the frame it is placed in and lets mouse
 * events pass through. It holds a reference to the dialog and reads the settings again on each
 * paint.
 */
#include "CORVANE/ui/dialogs/WatermarkPreview.h"

#include "CORVANE/ui/dialogs/ESWatermarkDlg.h"

#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace corvane::ui {

namespace {

constexpr double kPageWidthPoints = 612; // a letter page
constexpr double kPageHeightPoints = 792;

} // namespace

WatermarkPreview::WatermarkPreview(const CESWatermarkDlg& dialog, QWidget* frame)
    : QWidget(frame), dialog_(dialog) {
    setGeometry(frame->rect());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF WatermarkPreview::PageRect() const {
    // Insets of 4 on the top and left and 6 on the bottom and right leave room for the shadow,
    // which is offset by 2.
    QRectF room = QRectF(rect()).adjusted(4, 4, -6, -6);
    // Example: a 200 by 200 room gives a scale of min(200/612, 200/792), about 0.253, so the page
    // is about 154.6 by 200, centred horizontally.
    double scale = std::min(room.width() / kPageWidthPoints, room.height() / kPageHeightPoints);
    QSizeF size(kPageWidthPoints * scale, kPageHeightPoints * scale);
    return QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void WatermarkPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page = PageRect();
    painter.fillRect(page.translated(2, 2), QColor(0, 0, 0, 40));
    painter.fillRect(page, Qt::white);
    painter.setPen(QColor(0xB0, 0xB8, 0xC4));
    painter.drawRect(page);
    // Grey lines stand for the page's text.
    painter.setPen(QColor(0xDD, 0xE1, 0xE7));
    // Lines run from 10% of the height down to 8% above the bottom, 4.5% apart, with 12% side
    // margins.
    for (double y = page.top() + page.height() * 0.1; y < page.bottom() - page.height() * 0.08;
         y += page.height() * 0.045)
        painter.drawLine(QPointF(page.left() + page.width() * 0.12, y),
                         QPointF(page.right() - page.width() * 0.12, y));

    const CESWatermarkDlg::Look look = dialog_.CurrentLook();
    const double scale = page.width() / kPageWidthPoints;
    painter.save();
    painter.setClipRect(page);
    // The position is in percent of the page, measured from its lower left corner.
    painter.translate(page.left() + page.width() * look.horizontal / 100.0,
                      page.bottom() - page.height() * look.vertical / 100.0);
    // Rotation is negated because Qt turns clockwise on the y-down screen, so a positive rotation
    // turns the watermark counter-clockwise.
    painter.rotate(-look.rotation);
    // Example: a transparency of 30 gives an opacity of 0.7. Values outside 0 to 100 are clamped.
    painter.setOpacity(std::clamp(1.0 - look.transparency / 100.0, 0.0, 1.0));
    if (look.text) {
        // The font's points are the page's points, so it shrinks with the page.
        QFont font = look.font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * scale))));
        painter.setFont(font);
        painter.setPen(look.color);
        // The text rectangle is centred on the translated origin, so the caption's centre lands on
        // the watermark position.
        painter.drawText(
            QRectF(-page.width() * 2, -page.height(), page.width() * 4, page.height() * 2),
            Qt::AlignCenter, look.caption);
    } else {
        // The picture is read from disk on every paint. Auto-transform applies the orientation
        // stored in the file.
        QImageReader reader(look.picturePath);
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (!picture.isNull()) {
            // A picture at 96 dots per inch, centred on the position.
            QSizeF size = QSizeF(picture.size()) * scale * 72.0 / 96.0;
            painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                              picture);
        }
    }
    painter.restore();
}

bool WatermarkPreview::eventFilter(QObject* watched, QEvent* event) {
    // Only paint events are handled here; all other events go on to the swatch.
    if (event->type() != QEvent::Paint) return false;
    auto* swatch = static_cast<QWidget*>(watched);
    QPainter painter(swatch);
    const CESWatermarkDlg::Look look = dialog_.CurrentLook();
    QColor color = look.color;
    // A disabled swatch shows its colour faded.
    if (!swatch->isEnabled()) color.setAlpha(90);
    painter.fillRect(swatch->rect().adjusted(1, 1, -1, -1), color);
    painter.setPen(swatch->palette().color(QPalette::Mid));
    painter.drawRect(swatch->rect().adjusted(0, 0, -1, -1));
    // Returning true stops the swatch from painting itself over this.
    return true;
}

} // namespace corvane::ui
