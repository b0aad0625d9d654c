/*
 * Edits the key length and permission bits of a profile's PDF security settings. The constructor
 * selects the stored key length, ticks one box per known permission bit, and ties the list's
 * changes to UpdateEnabling, which switches the extended permission boxes on or off. OnOK reads
 * the stored bit mask again, sets or clears only the bits that have a box, and writes it back with
 * the key length.
 */
#include "CORVANE/ui/dialogs/ESSecDialog.h"

#include "CORVANE/ui/dialogs/ProfileKeys.h"

#include <QComboBox>

namespace corvane::ui {

namespace {

constexpr int kKeyLengthList = 266;
// The loop in UpdateEnabling runs from this id up to 274, so the extended boxes must keep
// consecutive ids.
constexpr int kExtendedFirst = 271; // 271 to 274 need the longer key

std::vector<ControlName> Names() {
    // Names holds the shown names, "PasswodOptions" and "UserPermitions" among them, so each must
    // match its interface entry.
    std::vector<ControlName> names = {{261, "PasswodOptions"}, {265, "KeyLength"},
                                      {266, "KeyLength"},      {267, "UserPermitions"},
                                      {IDOK, "CaptionOK"},     {IDCANCEL, "CaptionCancel"}};
    // Each permission box also gets its interface name, so its caption comes from the texts.
    for (const auto& p : CESSecDialog::Permissions())
        names.push_back({p.id, p.name});
    return names;
}

} // namespace

const std::vector<CESSecDialog::Permission>& CESSecDialog::Permissions() {
    // The boxes for ids 271 to 274 carry the four bits (0x800, 0x100, 0x200, 0x400) that
    // UpdateEnabling links to key length id 1.
    static const std::vector<Permission> permissions = {{264, "CopyContent", 0x10},
                                                        {268, "PrintDocument", 0x4},
                                                        {269, "Comment", 0x20},
                                                        {270, "EditDocument", 0x8},
                                                        {271, "PrintWithHighResolution", 0x800},
                                                        {272, "EditFormFields", 0x100},
                                                        {273, "ExtractContents", 0x200},
                                                        {274, "DocumentComposition", 0x400}};
    return permissions;
}

CESSecDialog::CESSecDialog(const UiResources& ui, XmlNode& pdf, QWidget* parent)
    : InterfaceDialog(ui, 218, "MainSettings\\Application\\Dialogs\\ESSecOptions", Names(), parent),
      pdf_(pdf) {
    SelectData(kKeyLengthList, GetKeyInt(pdf_, "Security\\KeySize"));
    const unsigned perm = static_cast<unsigned>(GetKeyInt(pdf_, "Security\\Perm"));
    for (const auto& p : Permissions())
        SetChecked(p.id, (perm & p.bit) != 0);
    connect(Get<QComboBox>(kKeyLengthList), &QComboBox::currentIndexChanged, this,
            [this](int) { UpdateEnabling(); });
    UpdateEnabling();
}

void CESSecDialog::UpdateEnabling() {
    int key = SelectedData(kKeyLengthList);
    // SelectedData gives -1 when nothing is selected; that and any other id leave the boxes as
    // they are.
    if (key != 0 && key != 1) return; // other ids leave the boxes as they are
    for (int id = kExtendedFirst; id <= 274; ++id)
        EnableControl(id, key == 1);
}

void CESSecDialog::OnOK() {
    int key = SelectedData(kKeyLengthList);
    if (key >= 0) SetKeyInt(pdf_, "Security\\KeySize", key);
    // Starting from the stored mask keeps the bits that have no box. For example, a stored 0x14
    // with "CopyContent" unticked and "PrintDocument" ticked becomes 0x04.
    unsigned perm = static_cast<unsigned>(GetKeyInt(pdf_, "Security\\Perm"));
    for (const auto& p : Permissions())
        perm = IsChecked(p.id) ? (perm | p.bit) : (perm & ~p.bit);
    SetKeyInt(pdf_, "Security\\Perm", static_cast<int>(perm));
    EndDialog(IDOK);
}

} // namespace corvane::ui
