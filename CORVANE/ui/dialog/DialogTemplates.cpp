// The dialog templates of the user interface, as a resource script holds them: sizes and
// positions in dialog units, controls in tab order, placeholder captions beginning with "~".

#include "CORVANE/ui/dialog/DialogTemplate.h"

#include <stdexcept>
#include <string>

namespace corvane::ui {

namespace {

using K = ControlKind;

// One label above each list of an import settings page: (label id, list id) per row.
std::vector<ControlTemplate> ImportRows(std::initializer_list<std::pair<int, int>> rows) {
    // Each row takes 25 units: a label 9 high at y, then its list 14 high at y + 10, which ends at
    // y + 24. The next label starts one unit below that.
    std::vector<ControlTemplate> controls;
    // With eight rows the labels sit at y = 6, 31, ..., 181, and the last list ends at 205, inside
    // the 230-unit height of the pages below.
    int y = 6;
    for (auto [label, list] : rows) {
        // Every label gets the same placeholder; its real text comes from its name in the
        // interface texts when the dialog opens.
        controls.push_back({label, K::Static, 8, y, 200, 9, "~Label"});
        // The lists have no caption; their items are filled in from the interface texts.
        controls.push_back({list, K::DropDownList, 8, y + 10, 200, 14});
        y += 25;
    }
    // Labels and lists alternate, so each label is directly followed in tab order by its list,
    // which is how mnemonics find their target.
    return controls;
}

// Builds every template once; AllDialogTemplates keeps the result. Template ids are looked up
// separately from control ids, so a control may reuse a number that is also a dialog id.
std::vector<DialogTemplate> MakeTemplates() {
    // Order matters only for lookup, since FindDialogTemplate returns the first template with a
    // matching id.
    std::vector<DialogTemplate> t;

    // The wizard: the explorer bar at the left, the pages at the right, the buttons below them.
    t.push_back({201,
                 406,
                 273,
                 "~Wizard",
                 {
                     {201, K::Frame, 0, 0, 125, 273, "~Explorer bar"},
                     {207, K::Frame, 125, 0, 280, 273, "~Pages"},
                     {204, K::Button, 130, 257, 60, 12, "~Prev"},
                     {205, K::Button, 200, 257, 60, 12, "~Next"},
                     {202, K::DefaultButton, 270, 257, 60, 12, "~Convert"},
                     {IDCANCEL, K::Button, 340, 257, 60, 12, "~Cancel"},
                 }});

    // Wizard page 0: the document, the PDF file, the profile, the preview switch.
    t.push_back({101,
                 253,
                 222,
                 "~Convert settings",
                 {
                     {217, K::Static, 8, 8, 250, 9, "~Static1"},
                     {220, K::Edit, 8, 19, 196, 26, {}, kReadOnly | kMultiLine},
                     {221, K::Button, 210, 19, 58, 14, "~Button1", kDisabled},
                     {218, K::Static, 8, 54, 250, 9, "~Static2"},
                     {215, K::Edit, 8, 65, 196, 26, {}, kReadOnly | kMultiLine},
                     {216, K::Button, 210, 65, 58, 14, "~Button2"},
                     {219, K::Static, 8, 100, 250, 9, "~Static3"},
                     {222, K::DropDownList, 8, 111, 196, 14},
                     {324, K::CheckBox, 8, 134, 260, 12, "~PDF preview"},
                 },
                 true});

    // Wizard page 1 of each host: one list per kind of structure, each under its label.
    t.push_back({209, 308, 230, "~Import settings",
                 ImportRows({{224, 211},
                             {350, 214},
                             {226, 217},
                             {227, 218},
                             {228, 212},
                             {229, 216},
                             {230, 213},
                             {231, 215}}),
                 true});
    // The same page as template 209 without the row (227, 218). Each row after the missing one
    // moves up 25 units, leaving seven rows that end at 180.
    t.push_back(
        {228, 308, 230, "~Import settings",
         ImportRows(
             {{224, 211}, {350, 214}, {226, 217}, {228, 212}, {229, 216}, {230, 213}, {231, 215}}),
         true});
    // Drops the rows (227, 218) and (230, 213), leaving six rows; the last list ends at 155.
    t.push_back(
        {229, 308, 230, "~Import settings",
         ImportRows({{224, 211}, {350, 214}, {226, 217}, {228, 212}, {229, 216}, {231, 215}}),
         true});

    // Wizard page 2: the PDF settings.
    t.push_back({210,
                 273,
                 208,
                 "~Export settings",
                 {
                     {244, K::Static, 8, 10, 118, 9, "~Props"},
                     {245, K::Button, 130, 7, 64, 14, "~Props..."},
                     {350, K::Static, 8, 28, 118, 9, "~Security"},
                     {237, K::Button, 130, 25, 64, 14, "~Security..."},
                     {209, K::CheckBox, 8, 45, 118, 12, "~Watermark"},
                     {238, K::Button, 130, 43, 64, 14, "~Watermark...", kDisabled},
                     {246, K::Static, 8, 66, 118, 9, "~Images"},
                     {247, K::DropDownList, 130, 64, 136, 14},
                     {252, K::Static, 8, 84, 118, 9, "~Resolution"},
                     {220, K::DropDownList, 130, 82, 136, 14},
                     {248, K::Static, 8, 102, 118, 9, "~Quality"},
                     {210, K::Edit, 130, 100, 40, 13},
                     {214, K::Spin, 170, 100, 12, 13, {}, 0, 210},
                     {239, K::CheckBox, 8, 119, 118, 12, "~Reduce"},
                     {240, K::Button, 130, 117, 64, 14, "~Reduce...", kDisabled},
                     {328, K::CheckBox, 8, 137, 118, 12, "~Fonts"},
                     {242, K::CheckBox, 130, 137, 136, 12, "~Optimize"},
                     {243, K::CheckBox, 8, 155, 118, 12, "~Thumbnails"},
                     {249, K::Static, 20, 172, 106, 9, "~Size"},
                     {212, K::Edit, 130, 170, 40, 13, {}, kDisabled},
                     {215, K::Spin, 170, 170, 12, 13, {}, kDisabled, 212},
                     {251, K::Static, 8, 190, 118, 9, "~Version"},
                     {211, K::DropDownList, 130, 188, 136, 14},
                 },
                 true});

    // Each label is 9 high at y + 2 beside a 13-high edit at y, so both centres line up. For the
    // first row that is 10 + 4.5 = 8 + 6.5 = 14.5. The Cancel button ends at 172 + 50 = 222, an
    // 8-unit margin from the 230-unit width.
    t.push_back({217,
                 230,
                 110,
                 "~Document information",
                 {
                     {258, K::Static, 8, 10, 50, 9, "~Title"},
                     {259, K::Edit, 60, 8, 162, 13},
                     {260, K::Static, 8, 28, 50, 9, "~Author"},
                     {261, K::Edit, 60, 26, 162, 13},
                     {262, K::Static, 8, 46, 50, 9, "~Subject"},
                     {263, K::Edit, 60, 44, 162, 13},
                     {264, K::Static, 8, 64, 50, 9, "~Keywords"},
                     {265, K::Edit, 60, 62, 162, 13},
                     {IDOK, K::DefaultButton, 118, 88, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 172, 88, 50, 14, "~Cancel"},
                 }});

    // The permission check boxes are 13 units apart, 80 to 171, and indented 6 units under their
    // label. The 34-high label at the top leaves room for several wrapped lines.
    t.push_back({218,
                 260,
                 212,
                 "~Security",
                 {
                     {261, K::Static, 8, 8, 244, 34, "~Password options"},
                     {265, K::Static, 8, 48, 60, 9, "~Key length"},
                     {266, K::DropDownList, 70, 46, 182, 14},
                     {267, K::Static, 8, 68, 244, 9, "~Permissions"},
                     {264, K::CheckBox, 14, 80, 238, 12, "~Copy"},
                     {268, K::CheckBox, 14, 93, 238, 12, "~Print"},
                     {269, K::CheckBox, 14, 106, 238, 12, "~Comment"},
                     {270, K::CheckBox, 14, 119, 238, 12, "~Edit"},
                     {271, K::CheckBox, 14, 132, 238, 12, "~Print high"},
                     {272, K::CheckBox, 14, 145, 238, 12, "~Forms"},
                     {273, K::CheckBox, 14, 158, 238, 12, "~Extract"},
                     {274, K::CheckBox, 14, 171, 238, 12, "~Assemble"},
                     {IDOK, K::DefaultButton, 148, 192, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 202, 192, 50, 14, "~Cancel"},
                 }});

    // The second radio button, 308, has no group-start bit, so it joins the group begun by 304
    // even though other controls come between them. The group holder lasts across non-radio
    // controls. Each slider has an empty centred label to its right for its value.
    t.push_back({225,
                 330,
                 236,
                 "~Watermark",
                 {
                     {304, K::RadioButton, 8, 8, 200, 12, "~Text", kGroupStart},
                     {309, K::Edit, 20, 22, 192, 13},
                     {3, K::Button, 20, 38, 34, 13, "~Title"},
                     {4, K::Button, 56, 38, 32, 13, "~User"},
                     {5, K::Button, 90, 38, 32, 13, "~Date"},
                     {6, K::Button, 124, 38, 32, 13, "~Time"},
                     {7, K::Button, 158, 38, 54, 13, "~Page"},
                     {9, K::Button, 20, 56, 56, 14, "~Font..."},
                     {314, K::Button, 80, 56, 56, 14, "~Colour..."},
                     {316, K::Frame, 140, 57, 22, 12},
                     {308, K::RadioButton, 8, 78, 200, 12, "~Picture"},
                     {320, K::Edit, 20, 92, 132, 13},
                     {323, K::Button, 156, 91, 56, 14, "~Browse..."},
                     {307, K::Static, 8, 114, 170, 9, "~Transparency"},
                     {306, K::Slider, 8, 124, 170, 14},
                     {310, K::Static, 182, 126, 30, 9, {}, kCentre},
                     {301, K::Static, 8, 142, 170, 9, "~Rotation"},
                     {302, K::Slider, 8, 152, 170, 14},
                     {311, K::Static, 182, 154, 30, 9, {}, kCentre},
                     {317, K::Static, 8, 170, 170, 9, "~Horizontal"},
                     {303, K::Slider, 8, 180, 170, 14},
                     {312, K::Static, 182, 182, 30, 9, {}, kCentre},
                     {318, K::Static, 8, 198, 170, 9, "~Vertical"},
                     {305, K::Slider, 8, 208, 170, 14},
                     {313, K::Static, 182, 210, 30, 9, {}, kCentre},
                     {327, K::Frame, 222, 8, 100, 140},
                     {296, K::Static, 222, 154, 100, 9, "~Apply to"},
                     {297, K::DropDownList, 222, 164, 100, 14},
                     {IDOK, K::DefaultButton, 218, 214, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 272, 214, 50, 14, "~Cancel"},
                 }});

    // The slider 284 and the empty centred label 286 beside it share a row; the label sits 2 units
    // lower so its text lines up with the slider.
    t.push_back({223,
                 230,
                 98,
                 "~Image reduction",
                 {
                     {281, K::Static, 8, 10, 80, 9, "~Interpolation"},
                     {282, K::DropDownList, 90, 8, 132, 14},
                     {285, K::Static, 8, 32, 214, 9, "~Reduction"},
                     {284, K::Slider, 8, 43, 180, 14},
                     {286, K::Static, 192, 45, 30, 9, {}, kCentre},
                     {IDOK, K::DefaultButton, 118, 76, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 172, 76, 50, 14, "~Cancel"},
                 }});

    // Each group box encloses one radio group that opens with kGroupStart. Without that bit on 215
    // and 253, those buttons would join the previous group and the three choices would exclude one
    // another.
    t.push_back({216,
                 260,
                 204,
                 "~File name and folder",
                 {
                     {211, K::GroupBox, 6, 6, 248, 62, "~Folder"},
                     {212, K::RadioButton, 14, 19, 232, 12, "~Same", kGroupStart},
                     {213, K::RadioButton, 14, 33, 232, 12, "~Choose"},
                     {210, K::Edit, 26, 48, 160, 13},
                     {208, K::Button, 190, 47, 56, 14, "~Browse..."},
                     {214, K::GroupBox, 6, 74, 248, 44, "~Name"},
                     {215, K::RadioButton, 14, 87, 232, 12, "~Same", kGroupStart},
                     {252, K::RadioButton, 14, 101, 232, 12, "~Unique"},
                     {255, K::GroupBox, 6, 124, 248, 44, "~Exists"},
                     {253, K::RadioButton, 14, 137, 232, 12, "~Overwrite", kGroupStart},
                     {254, K::RadioButton, 14, 151, 232, 12, "~Change"},
                     {IDOK, K::DefaultButton, 150, 182, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 204, 182, 50, 14, "~Cancel"},
                 }});

    // The 18-unit label has room for two lines of 9 units before the edit.
    t.push_back({221,
                 220,
                 76,
                 "~Page range",
                 {
                     {279, K::Static, 8, 8, 204, 18, "~Pages"},
                     {278, K::Edit, 8, 30, 204, 13},
                     {IDOK, K::DefaultButton, 108, 54, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 162, 54, 50, 14, "~Cancel"},
                 }});

    // The same layout as the page range dialog, with a drop-down list in place of the edit.
    t.push_back({231,
                 220,
                 76,
                 "~Sheet",
                 {
                     {318, K::Static, 8, 8, 204, 18, "~Sheet"},
                     {319, K::DropDownList, 8, 30, 204, 14},
                     {IDOK, K::DefaultButton, 108, 54, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 162, 54, 50, 14, "~Cancel"},
                 }});

    // Each password has two masked edits directly under its label. Only the first edit follows the
    // label in tab order, so only that one becomes the label's mnemonic target.
    t.push_back({219,
                 240,
                 142,
                 "~Passwords",
                 {
                     {270, K::Static, 8, 8, 224, 18, "~Password for opening"},
                     {275, K::Edit, 8, 28, 224, 13, {}, kPassword},
                     {274, K::Edit, 8, 44, 224, 13, {}, kPassword},
                     {268, K::Static, 8, 64, 224, 18, "~Password for editing"},
                     {272, K::Edit, 8, 84, 224, 13, {}, kPassword},
                     {273, K::Edit, 8, 100, 224, 13, {}, kPassword},
                     {IDOK, K::DefaultButton, 128, 121, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 182, 121, 50, 14, "~Cancel"},
                 }});

    // The label is 26 units high, room for about three wrapped lines.
    t.push_back({212,
                 220,
                 80,
                 "~Input",
                 {
                     {238, K::Static, 8, 8, 204, 26, "~Text"},
                     {210, K::Edit, 8, 36, 204, 13},
                     {IDOK, K::DefaultButton, 108, 58, 50, 14, "~OK"},
                     {IDCANCEL, K::Button, 162, 58, 50, 14, "~Cancel"},
                 }});

    // The only button is Cancel marked as default, so Enter and the button both reject the dialog.
    t.push_back({220,
                 240,
                 70,
                 "~Progress",
                 {
                     {277, K::Static, 8, 8, 224, 18, "~Text"},
                     {276, K::Progress, 8, 30, 224, 10},
                     {IDCANCEL, K::DefaultButton, 182, 50, 50, 14, "~Cancel"},
                 }});

    // There is no Cancel button; Close carries IDOK, so closing with it accepts the dialog.
    t.push_back({211,
                 230,
                 164,
                 "~Profiles",
                 {
                     {235, K::Static, 8, 8, 154, 9, "~List"},
                     {232, K::ListView, 8, 19, 154, 138},
                     {236, K::Button, 170, 19, 52, 14, "~New"},
                     {233, K::Button, 170, 37, 52, 14, "~Rename"},
                     {234, K::Button, 170, 55, 52, 14, "~Remove"},
                     {IDOK, K::DefaultButton, 170, 143, 52, 14, "~Close"},
                 }});
    return t;
}

} // namespace

// The returned vector lives until the program ends. Dialogs can therefore keep pointers to its
// templates, as InterfaceDialog does.
const std::vector<DialogTemplate>& AllDialogTemplates() {
    // A function-local static is built on the first call only; later calls and FindDialogTemplate
    // reuse it.
    static const std::vector<DialogTemplate> templates = MakeTemplates();
    return templates;
}

// A linear search over all templates; the first template with the id wins.
const DialogTemplate& FindDialogTemplate(int id) {
    for (const auto& t : AllDialogTemplates())
        if (t.id == id) return t;
    // For example, an unknown id 999 throws with the message "no dialog template 999".
    throw std::out_of_range("no dialog template " + std::to_string(id));
}

} // namespace corvane::ui
