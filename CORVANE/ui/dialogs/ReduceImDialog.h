#pragma once
// How images are reduced: the resampling method ("InterpolationMode", the item id) and the
// part of the resolution kept ("ResolutionReduction", the slider's value) of the profile's
// "PDF\ReduceSize" element, stored on OK.

#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "CORVANE/ui/dialogs/SliderValue.h"

namespace corvane::ui {

class CReduceImDialog : public InterfaceDialog {
public:
    CReduceImDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent = nullptr);

protected:
    void OnOK() override;

private:
    XmlNode& pdf_;
    SliderValue reduction_;
};

} // namespace corvane::ui
