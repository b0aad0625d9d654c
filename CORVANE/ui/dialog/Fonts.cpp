#include "CORVANE/ui/dialog/Fonts.h"

#include <QStringList>

namespace corvane::ui {

void InstallFontSubstitutes() {
    // Liberation Sans has the widths of the faces these names stand for; DejaVu Sans is wider
    // but present on every machine that has fonts at all.
    const QStringList installed = {"Liberation Sans", "DejaVu Sans"};
    for (const char* face : {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma",
                             "Segoe UI", "Arial", "Verdana"}) {
        if (QFont::substitutes(face).isEmpty()) QFont::insertSubstitutions(face, installed);
    }
}

QFont DialogFont() {
    InstallFontSubstitutes();
    QFont font("MS Shell Dlg");
    font.setPointSizeF(8);
    return font;
}

} // namespace corvane::ui
