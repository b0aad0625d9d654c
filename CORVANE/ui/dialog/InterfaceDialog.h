#pragma once
// The base of every dialog: builds the controls of a template (positions in dialog units of the
// dialog font, in tab order), then takes every visible text, list and range from the interface
// texts: the title is the "Caption" of the dialog's entry; a label, button, check box, radio
// button or group box gets the "Caption" of entry + "\" + its interface name; a drop-down list
// is filled from that entry's "Item" children (text "Caption", item data "ID", empty captions
// skipped, the first selected); a spin box takes "Min", "Max" and "DefValue"; a slider
// "SliderStart", "SliderEnd" and "SliderStep"; a list view its columns from "Header". A dialog
// whose entry is missing keeps the template's placeholder texts.
//
// "&" in a caption marks the mnemonic; a label's mnemonic moves the focus to the next control
// that takes it, as in any dialog. Enter presses the default button, Escape cancels.

#include "CORVANE/ui/UiResources.h"
#include "CORVANE/ui/dialog/DialogTemplate.h"
#include "CORVANE/ui/dialog/DialogUnits.h"

#include <QDialog>
#include <QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace corvane::ui {

// A control's interface name: the child of the dialog's entry that holds its texts.
struct ControlName {
    int id;
    std::string_view name;
};

class InterfaceDialog : public QDialog {
public:
    InterfaceDialog(const UiResources& ui, int templateId, std::string entryPath,
                    std::vector<ControlName> names, QWidget* parent = nullptr);
    ~InterfaceDialog() override;

    // Runs the dialog modally; the id of the button that ended it (IDOK, IDCANCEL, ...).
    int DoModal();
    void EndDialog(int result) { done(result); }

    const UiResources& Ui() const { return ui_; }
    const std::string& EntryPath() const { return entryPath_; }
    const DialogTemplate& Template() const { return *template_; }
    const DialogUnits& Units() const { return units_; }

    // The control with a template id; none for an id the template does not have.
    QWidget* Control(int id) const;
    template <class T> T* Get(int id) const { return dynamic_cast<T*>(Control(id)); }
    // The interface name of a control; empty when it has none.
    std::string_view NameOf(int id) const;
    // The entry of a control: entry path + "\" + its interface name.
    std::string ControlEntryPath(int id) const;

    // Enables or disables a control (and the label that names it, for lists and spin boxes).
    void EnableControl(int id, bool enable);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);

    // Drop-down lists: the data of the selected item (-1 when none); selecting a stored value
    // selects the item carrying it, or the first item when none does.
    int SelectedData(int listId) const;
    void SelectData(int listId, int data);

protected:
    // What OK and Cancel (and Enter and Escape) do; by default they end the dialog with IDOK and
    // IDCANCEL. Dialogs that check or store on OK override them.
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void ApplyTexts();
    QWidget* CreateControl(const ControlTemplate& control, QWidget*& radioGroupHolder);
    void ConnectMnemonics();

    const UiResources& ui_;
    const DialogTemplate* template_;
    std::string entryPath_;
    std::map<int, std::string_view> names_;
    DialogUnits units_;
    std::map<int, QWidget*> controls_;
    std::map<int, QLabel*> labelOf_; // the label that names a control
};

} // namespace corvane::ui
