#pragma once
// CProfManagerDialog: the conversion profiles in a list, with buttons to copy the selected one
// to a new profile, rename it and remove it. Built-in profiles can be copied but not renamed or
// removed (their buttons are disabled). A copy or a new name must differ from every name in the
// list. The changes are made in the profile store in memory; the wizard writes the store and
// reads Changed() when the dialog has closed. The list's context menu offers the same commands.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

class QTreeWidgetItem;

namespace corvane {
class ProfileStore;
}

namespace corvane::ui {

class CUIListCtrl;

class CProfManagerDialog : public InterfaceDialog {
public:
    // `store` holds the profiles; `currentId` is the working copy's profile id (its row is
    // selected at first).
    CProfManagerDialog(const UiResources& ui, ProfileStore& store, int currentId,
                       QWidget* parent = nullptr);

    bool Changed() const { return changed_; }
    CUIListCtrl* List() const;

    void CopySelected();
    void RenameSelected();
    void RemoveSelected();

private:
    XmlNode* SelectedProfile() const;
    QTreeWidgetItem* AddRow(const XmlNode& profile);
    void UpdateButtons();
    // The profile name dialog: a name no row of the list has; nothing when cancelled.
    std::optional<QString> AskName(const QString& initial);
    void ShowMenu(const QPoint& at);

    ProfileStore& store_;
    bool changed_ = false;
};

// Whether a profile is built in (read-only): it cannot be renamed, removed or overwritten.
bool IsBuiltInProfile(const XmlNode& profile);

// The profile name dialog ("MainSettings\Application\Dialogs\ProfileDialog") starting with
// `initial`; a name is refused while `taken` says it is in use, and when it is blank. Nothing
// when cancelled.
std::optional<QString> AskProfileName(const UiResources& ui, QWidget* parent,
                                      const QString& initial,
                                      std::function<bool(const QString&)> taken);

} // namespace corvane::ui
