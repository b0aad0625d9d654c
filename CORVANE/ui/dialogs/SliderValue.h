#pragma once
// A slider of a dialog and the number it stands for: position p is the value start + p * step,
// between the entry's "SliderStart" and "SliderEnd"; a label beside it shows the value.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

class QSlider;

namespace corvane::ui {

class SliderValue {
public:
    SliderValue(InterfaceDialog& dialog, int sliderId, int valueLabelId);

    double Value() const;
    // Moves the slider to the position nearest to `value` (held to the range).
    void SetValue(double value);
    QSlider* Slider() const { return slider_; }

private:
    void ShowValue();

    InterfaceDialog& dialog_;
    QSlider* slider_;
    int labelId_;
};

} // namespace corvane::ui
