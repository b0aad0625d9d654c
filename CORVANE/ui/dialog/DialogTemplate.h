#pragma once
// Dialog templates as data, the way a resource script describes dialogs: a size in dialog units,
// and for each control its id, kind, position and size in dialog units, a few style bits and a
// placeholder caption beginning with "~". The real texts come from the interface texts when the
// dialog opens (InterfaceDialog). Controls are listed in tab order.

#include <string_view>
#include <vector>

namespace corvane::ui {

// Ids shared by every dialog: the OK and Cancel buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class ControlKind {
    Static,        // a label; wraps its text
    GroupBox,      // a frame with a caption around other controls
    Button,        // a push button
    DefaultButton, // the push button that Enter presses
    CheckBox,
    RadioButton,
    Edit,
    DropDownList, // a list to choose one item from, no typing
    Spin,         // arrows of the edit named by `buddy`; both become one spin box
    Slider,
    ListView, // a report list with columns
    Progress,
    Frame, // a place the dialog draws into or puts other windows in
};

// Style bits of a control.
enum ControlStyle : unsigned {
    kDisabled = 0x1,
    kReadOnly = 0x2,
    kMultiLine = 0x4,
    kPassword = 0x8,
    kGroupStart = 0x10, // the first radio button of a group
    kNoTabStop = 0x20,  // not reached with Tab (labels never are)
    kCentre = 0x40,     // centred text (labels)
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    int x, y, cx, cy; // dialog units
    std::string_view caption = {};
    unsigned style = 0;
    int buddy = 0; // Spin: the edit it belongs to
};

struct DialogTemplate {
    int id;
    int cx, cy; // dialog units
    std::string_view caption;
    std::vector<ControlTemplate> controls;
    bool child = false; // a page shown inside another dialog

    const ControlTemplate* Find(int controlId) const {
        for (const auto& c : controls)
            if (c.id == controlId) return &c;
        return nullptr;
    }
};

// The template with the given id; throws std::out_of_range for an id no dialog has.
const DialogTemplate& FindDialogTemplate(int id);
// Every template, for the tools and tests that walk all dialogs.
const std::vector<DialogTemplate>& AllDialogTemplates();

} // namespace corvane::ui
