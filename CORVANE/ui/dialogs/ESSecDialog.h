#pragma once
// The security options of a profile: the encryption key length ("Security\KeySize") and the
// permission bits of "Security\Perm" (the PDF permission flags), stored on OK. Bits the dialog
// does not show are kept. The four extended permissions need the longer key: with key length
// id 0 their boxes are disabled (their bits kept as they are), with id 1 enabled.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

namespace corvane::ui {

class CESSecDialog : public InterfaceDialog {
public:
    CESSecDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent = nullptr);

    // The check box of each permission bit, in the order of the dialog.
    struct Permission {
        int id;
        std::string_view name;
        unsigned bit;
    };
    static const std::vector<Permission>& Permissions();

protected:
    void OnOK() override;

private:
    void UpdateEnabling();

    XmlNode& pdf_;
};

} // namespace corvane::ui
