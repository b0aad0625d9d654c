#pragma once
// CCustomColorDialog: the colour chooser of the watermark dialog, the platform's colour dialog
// starting at the current colour.

#include <QColorDialog>

namespace corvane::ui {

class CCustomColorDialog : public QColorDialog {
public:
    CCustomColorDialog(const QColor& initial, QWidget* parent) : QColorDialog(initial, parent) {
        setOption(QColorDialog::DontUseNativeDialog, true);
    }
};

} // namespace corvane::ui
