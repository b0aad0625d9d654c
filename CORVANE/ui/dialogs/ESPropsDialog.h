#pragma once
// The document information a profile gives the PDF ("Info\Title", "Info\Author",
// "Info\Subject", "Info\Keywords" of its "PDF" element), stored on OK.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

namespace corvane::ui {

class CESPropsDialog : public InterfaceDialog {
public:
    CESPropsDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent = nullptr);

protected:
    void OnOK() override;

private:
    XmlNode& pdf_;
};

} // namespace corvane::ui
