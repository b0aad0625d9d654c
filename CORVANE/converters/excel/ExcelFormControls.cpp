// The worksheet's form controls as PDF form fields. Controls the PDF shows as fields of their
// own are hidden for printing (buttons, edit boxes, lists); check boxes, option buttons and
// group boxes are printed, and their fields lie over them.

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/excel/ExcelMetaImporter.h"

#include <cwctype>

namespace corvane::converters {

namespace {

// One kind per Excel collection of form controls listed in kCollections.
enum class Kind { Button, CheckBox, GroupBox, OptionButton, EditBox, DropDown, ListBox };

struct ControlCollection {
    std::u16string_view name;
    Kind kind;
    bool printed; // shown in print, else hidden
};

constexpr ControlCollection kCollections[] = {
    {u"Buttons", Kind::Button, false},   {u"CheckBoxes", Kind::CheckBox, true},
    {u"GroupBoxes", Kind::GroupBox, true}, {u"OptionButtons", Kind::OptionButton, true},
    {u"EditBoxes", Kind::EditBox, false}, {u"DropDowns", Kind::DropDown, false},
    {u"ListBoxes", Kind::ListBox, false},
};

// The Value a checked check box or selected option button reports; any other value counts as off.
constexpr int xlOn = 1;
constexpr double kBoxSide = 12; // the side of a check box's or option button's square

double Number(com::IDispatch* object, std::u16string_view name) {
    return com::GetProperty(object, name).ToR8();
}

// The range a list control takes its entries from ("$H$1:$H$3", "Sheet2!$A$1:$A$9"), on
// `worksheet` unless the reference names another sheet of `workbook`.
com::ComPtr<com::IDispatch> ListRange(com::IDispatch* workbook, com::IDispatch* worksheet,
                                      const std::u16string& reference) {
    // The last '!' splits sheet from address: "Sheet2!$A$1:$A$9" gives sheet "Sheet2" and range
    // "$A$1:$A$9"; with no '!' the whole text is a range on `worksheet`.
    const size_t bang = reference.rfind(u'!');
    if (bang == std::u16string::npos) return HeldProperty(worksheet, u"Range", {com::Variant(reference)});
    std::u16string sheetName = reference.substr(0, bang);
    // Only the outer pair of quotes is stripped, so "'My sheet'" becomes "My sheet".
    if (sheetName.size() >= 2 && sheetName.front() == u'\'' && sheetName.back() == u'\'')
        sheetName = sheetName.substr(1, sheetName.size() - 2);
    const auto sheets = HeldProperty(workbook, u"Sheets");
    const auto sheet = HeldObject(com::CallMethod(sheets.get(), u"Item", {com::Variant(sheetName)}));
    return HeldProperty(sheet.get(), u"Range", {com::Variant(reference.substr(bang + 1))});
}

// The number of rows of `range`: from its first row and the last row its address names.
int RowCount(com::IDispatch* range) {
    // Example: Row 1 and Address "$H$1:$H$3" give the digits after the last colon, 3, so 3 - 1 + 1
    // = 3 rows. Column letters and '$' are skipped.
    const int first = com::GetProperty(range, u"Row").ToI4();
    const std::u16string address = com::GetProperty(range, u"Address").ToString();
    const size_t colon = address.rfind(u':');
    // A single-cell address has no colon and counts as one row.
    if (colon == std::u16string::npos) return 1;
    int last = 0;
    for (size_t i = colon + 1; i < address.size(); ++i)
        if (address[i] >= u'0' && address[i] <= u'9') last = last * 10 + (address[i] - u'0');
    // A last row below the first also falls back to one row.
    return last >= first ? last - first + 1 : 1;
}

// The entries and the selected entry of a list control.
void AddListItems(FormFieldView& field, com::IDispatch* control, com::IDispatch* workbook,
                  com::IDispatch* worksheet) {
    const std::u16string reference = com::GetProperty(control, u"ListFillRange").ToString();
    if (!reference.empty()) {
        const auto range = ListRange(workbook, worksheet, reference);
        const int rows = RowCount(range.get());
        // Only the first column of the range is read, one entry per row, in row order, as the
        // cell's shown Text.
        for (int row = 1; row <= rows; ++row) {
            const auto cell = HeldProperty(range.get(), u"Item", {com::Variant(row), com::Variant(1)});
            field.AddItem(com::GetProperty(cell.get(), u"Text").ToString());
        }
    }
    // Value is the 1-based index of the selected entry: Value 3 selects entry 2, and 0 (nothing
    // selected) also selects entry 0.
    const int value = com::GetProperty(control, u"Value").ToI4();
    field.SetCurrent(value > 0 ? value - 1 : 0);
}

} // namespace

bool CExcelMetaImporter::CollectFormControls() {
    // Not applicable gives true, so the caller goes on to its next step; false comes only from a
    // Tick that answers false.
    if (mode_ != Mode::Worksheet || !pageModel_.Built() || ProfileValue("Forms") != 1) return true;
    auto& fields = metaJob_->FormFields();
    for (const ControlCollection& collection : kCollections) {
        com::ComPtr<com::IDispatch> controls;
        int count = 0;
        // A collection whose lookup or count throws is skipped whole, with none of its controls
        // hidden or saved.
        try {
            controls = HeldProperty(worksheet_.get(), collection.name);
            count = CollectionCount(controls.get());
        } catch (const std::exception&) {
            continue; // a kind of control this sheet cannot hold
        }
        for (int i = 1; i <= count; ++i) {
            if (!Tick()) return false;
            const auto control = CollectionItem(controls.get(), i);
            // The visibility as found is saved before it is changed, for every control, including
            // those that later get no field, so Restore can put each one back.
            savedVisibility_.push_back({control, com::GetProperty(control.get(), u"Visible")});
            com::PutProperty(control.get(), u"Visible", com::Variant::Bool(collection.printed));

            const double left = Number(control.get(), u"Left"), top = Number(control.get(), u"Top");
            const double width = Number(control.get(), u"Width"), height = Number(control.get(), u"Height");
            const bool square = collection.kind == Kind::CheckBox || collection.kind == Kind::OptionButton;
            // The square sits 1 point in from the left edge and is centred vertically: a control
            // 20 points high at top 100 gives a box from 104 to 116.
            const double boxLeft = left + 1, boxTop = top + (height - kBoxSide) / 2;
            const auto area = square ? pageModel_.MapRect(boxLeft, boxTop, boxLeft + kBoxSide, boxTop + kBoxSide)
                                     : pageModel_.MapRect(left, top, left + width, top + height);
            // Group boxes, and controls that do not map onto the printed pages, get no field. They
            // still tick once here, so every control ticks twice like one that gets a field.
            if (collection.kind == Kind::GroupBox || !area) {
                if (!Tick()) return false;
                continue;
            }
            // Read for every kind; only check boxes and option buttons use it.
            const bool on = com::GetProperty(control.get(), u"Value").ToI4() == xlOn;
            FormFieldView* field = nullptr;
            switch (collection.kind) {
            case Kind::Button:
                field = &fields.AddButton(u"");
                field->SetCaption(com::GetProperty(control.get(), u"Caption").ToString());
                break;
            case Kind::CheckBox:
                field = &fields.AddCheckBox(u"");
                field->SetValue(on ? 1 : 0);
                break;
            case Kind::OptionButton: {
                // Group 0 is kept when the GroupBox lookup throws.
                int group = 0;
                try {
                    group = com::GetProperty(HeldProperty(control.get(), u"GroupBox").get(), u"Index").ToI4();
                } catch (const std::exception&) {
                    // Not inside a group box: the sheet's own group.
                }
                field = &fields.AddOptionButton(group, u"");
                field->SetValue(on ? 1 : 0);
                break;
            }
            case Kind::EditBox:
                field = &fields.AddTextField(u"");
                field->SetCaption(com::GetProperty(control.get(), u"Caption").ToString());
                break;
            case Kind::DropDown: {
                field = &fields.AddComboBox(u"");
                const std::u16string typed = com::GetProperty(control.get(), u"Text").ToString();
                // A drop-down showing typed text becomes editable and keeps that text as its
                // value, set after the list entries are added.
                field->SetEditable(typed.empty() ? 0 : 1);
                AddListItems(*field, control.get(), document_.get(), worksheet_.get());
                if (!typed.empty()) field->SetValue(std::u16string_view(typed));
                break;
            }
            case Kind::ListBox:
                field = &fields.AddListBox(u"");
                AddListItems(*field, control.get(), document_.get(), worksheet_.get());
                break;
            case Kind::GroupBox:
                break;
            }
            // The field takes the mapped page and rectangle of the box or of the whole control.
            field->Location().SetPageNumber(area->page);
            field->Location().SetRect(area->left, area->top, area->right, area->bottom);
            if (!Tick()) return false;
        }
    }
    return true;
}

} // namespace corvane::converters
