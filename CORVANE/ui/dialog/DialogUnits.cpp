#include "CORVANE/ui/dialog/DialogUnits.h"

#include <QFontMetrics>

namespace corvane::ui {

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded to the nearest pixel.
    int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseX_ = (width / 26 + 1) / 2;
    baseY_ = metrics.height();
}

} // namespace corvane::ui
