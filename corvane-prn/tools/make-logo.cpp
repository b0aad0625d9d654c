// Draws the product logo shown on the printer's About page: a page with a folded corner and a
// red band beside the product name, 200 x 60 pixels.
//
//     corvane-make-logo OUT.png

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, 1 means the image could not be saved, and 0 means it was
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-make-logo OUT.png\n");
        return 2;
    }
    // Forced offscreen so the tool runs without a display; the application object is needed before
    // text can be drawn with fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Filled white so the whole background is opaque even though the format carries alpha.
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The page.
    QPainterPath page;
    // The outline cuts the top-right corner from (34,6) to (44,16); the two lines drawn after the
    // path mark the fold.
    page.moveTo(10, 6);
    page.lineTo(34, 6);
    page.lineTo(44, 16);
    page.lineTo(44, 54);
    page.lineTo(10, 54);
    page.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(page);
    p.drawLine(QPointF(34, 6), QPointF(34, 16));
    p.drawLine(QPointF(34, 16), QPointF(44, 16));
    p.setPen(QPen(QColor(43, 87, 154), 2));
    // Lines stand for text on the page; they leave a gap from y 32 to 40 where the red band
    // crosses.
    for (int y : {22, 28, 44, 50})
        p.drawLine(QPointF(15, y), QPointF(39, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    // The band runs from x 4 to 40, sticking out 6 pixels to the left of the page's edge at x 10.
    p.drawRect(QRectF(4, 32, 36, 8));
    // The name.
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixel sizes keep the lettering the same size in the 200 x 60 image, whatever resolution the
    // platform reports.
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(43, 87, 154));
    p.drawText(QRectF(54, 8, 146, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("corvane"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(55, 38, 146, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PDF Converter"));
    // The painter is ended before saving so that all drawing is in the image.
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
