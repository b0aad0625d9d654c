/*
 * Maps a dialog slider's integer position to a real value, using the slider's "sliderStart" and
 * "sliderEnd" properties and its maximum. It keeps a label showing that value whenever the slider
 * moves or is set.
 */
#include "CORVANE/ui/dialogs/SliderValue.h"

#include <QSlider>
#include <algorithm>
#include <cmath>

namespace corvane::ui {

namespace {

double Start(const QSlider* s) {
    return s->property("sliderStart").toDouble();
}
double End(const QSlider* s) {
    return s->property("sliderEnd").toDouble();
}
double Step(const QSlider* s) {
    // Example: start 0, end 1 and maximum 20 give a step of 0.05. A maximum of 0 uses a step of 1
    // so there is no division by zero.
    return s->maximum() > 0 ? (End(s) - Start(s)) / s->maximum() : 1.0;
}

} // namespace

SliderValue::SliderValue(InterfaceDialog& dialog, int sliderId, int valueLabelId)
    : dialog_(dialog), slider_(dialog.Get<QSlider>(sliderId)), labelId_(valueLabelId) {
    QObject::connect(slider_, &QSlider::valueChanged, &dialog, [this](int) { ShowValue(); });
    // A page step is a tenth of the range, but at least 1.
    slider_->setPageStep(std::max(1, slider_->maximum() / 10));
    ShowValue();
}

double SliderValue::Value() const {
    return Start(slider_) + slider_->value() * Step(slider_);
}

void SliderValue::SetValue(double value) {
    double step = Step(slider_);
    // Example: with start 0 and step 0.05, a value of 0.33 gives 6.6, which rounds to position 7
    // and shows as 0.35. A step of 0 or less puts the slider at 0, and positions outside the range
    // are clamped.
    int position = step > 0 ? static_cast<int>(std::lround((value - Start(slider_)) / step)) : 0;
    slider_->setValue(std::clamp(position, 0, slider_->maximum()));
    ShowValue();
}

void SliderValue::ShowValue() {
    dialog_.SetControlText(labelId_, QString::number(Value(), 'g', 6));
}

} // namespace corvane::ui
