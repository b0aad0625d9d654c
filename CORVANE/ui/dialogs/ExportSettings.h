#pragma once
// Page 2 of the wizard: the PDF settings of the profile ("PDF" element): image compression,
// resolution and quality, image reduction, fonts, thumbnails, PDF version, web optimisation, the
// watermark switch, and the buttons that open the document information, security, watermark and
// image reduction dialogs. Every change is written to the working copy at once; a check box also
// enables the controls that depend on it.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

namespace corvane::ui {

class CExportSettings : public InterfaceDialog {
public:
    explicit CExportSettings(const UiResources& ui, QWidget* parent = nullptr);

    // Shows the settings of `profile` (the working copy the page edits from now on).
    void LoadProfile(XmlNode& profile);

private:
    void UpdateEnabling();
    XmlNode* Pdf() const;

    XmlNode* profile_ = nullptr;
    bool loading_ = false;
};

} // namespace corvane::ui
