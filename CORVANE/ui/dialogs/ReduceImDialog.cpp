/*
 * Edits the image-reduction settings under the profile's "PDF\ReduceSize" element. The constructor
 * fills the interpolation list and the reduction slider from the stored values, and OnOK writes
 * both back before ending the dialog.
 */
#include "CORVANE/ui/dialogs/ReduceImDialog.h"

#include "CORVANE/ui/dialogs/ProfileKeys.h"

namespace corvane::ui {

CReduceImDialog::CReduceImDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent)
    : InterfaceDialog(ui, 223, "MainSettings\\Application\\Dialogs\\ReduceImageDialog",
                      {{281, "InterpolationMode"},
                       {282, "InterpolationMode"},
                       {285, "ReductionDegree"},
                       {284, "ReductionDegree"},
                       {IDOK, "CaptionOK"},
                       {IDCANCEL, "CaptionCancel"}},
                      parent),
      pdf_(pdf), reduction_(*this, 284, 286) {
    SelectData(282, GetKeyInt(pdf_, "ReduceSize\\InterpolationMode"));
    reduction_.SetValue(GetKeyReal(pdf_, "ReduceSize\\ResolutionReduction"));
}

void CReduceImDialog::OnOK() {
    int mode = SelectedData(282);
    // A negative selection is not written, so the stored mode stays as it was.
    if (mode >= 0) SetKeyInt(pdf_, "ReduceSize\\InterpolationMode", mode);
    // The slider's value is stored as a real number, not as the slider position.
    SetKeyReal(pdf_, "ReduceSize\\ResolutionReduction", reduction_.Value());
    EndDialog(IDOK);
}

} // namespace corvane::ui
