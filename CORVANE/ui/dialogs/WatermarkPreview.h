#pragma once
// The live preview of the watermark dialog: a page with the watermark as the settings stand,
// placed in the dialog's preview frame. It also paints the colour swatch.

#include <QWidget>

namespace corvane::ui {

class CESWatermarkDlg;

class WatermarkPreview : public QWidget {
public:
    WatermarkPreview(const CESWatermarkDlg& dialog, QWidget* frame);

    // The page's rectangle inside the preview: a letter-sized page, as large as fits.
    QRectF PageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // the colour swatch

private:
    const CESWatermarkDlg& dialog_;
};

} // namespace corvane::ui
