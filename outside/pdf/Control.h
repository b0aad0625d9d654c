#pragma once
// Interactive form fields. Each control is one widget on a page; controls of the same kind and
// name form one field (radio buttons of one name are one group, of which one is on).

#include <cstdint>
#include <string>
#include <vector>

#include "outside/pdf/Object.h"

namespace pdf {

class CPDFPageBase;
namespace detail {
class AppearanceCanvas;
class FormWriter;
}

enum PDFControlType {
    pdfPushButton = 0,
    pdfCheckBox = 1,
    pdfRadioButton = 2,
    pdfEditBox = 3,
    pdfListBox = 4,
    pdfComboBox = 5,
};

// The appearance states of a push button.
enum PDFControlState {
    pdfStateNormal = 0,
    pdfStateRollover = 1,
    pdfStateDown = 2,
};

// Field flags a caller may set (the kind's own flag bits are added by the library).
enum PDFControlFlags : uint32_t {
    pdfFlagReadOnly = 0x1,
    pdfFlagRequired = 0x2,
    pdfFlagMultiline = 0x1000,
    pdfFlagEdit = 0x40000, // combo box: the user may type a value
    pdfFlagMultiSelect = 0x200000,
};

class CPDFControl : public CPDFObject {
public:
    PDFControlType GetType() const { return type_; }
    const std::u16string& GetName() const { return name_; }
    CPDFPageBase* GetPage() const { return page_; }

    // The widget's rectangle; `reserved` must be 0.
    void SetRect(const CRectF& rect, int reserved = 0);
    CRectF GetRect() const { return rect_; }
    // The tool tip.
    void SetDescription(const std::u16string& text) { description_ = text; }
    const std::u16string& GetDescription() const { return description_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    // Check boxes and radio buttons: non-zero switches on (a radio button switches the others of
    // its group off). Other kinds keep the value without effect.
    virtual void SetState(int state) { state_ = state; }
    int GetState() const { return state_; }

    // Saving: draws the widget's appearances; FormWriter reads them back.
    virtual void DrawAppearance(detail::AppearanceCanvas& canvas) = 0;

protected:
    CPDFControl(PDFControlType type, const std::u16string& name) : type_(type), name_(name) {}
    friend class CPDFPageBase;
    friend class detail::FormWriter;

    PDFControlType type_;
    std::u16string name_;
    CPDFPageBase* page_ = nullptr;
    CRectF rect_;
    std::u16string description_;
    uint32_t flags_ = 0;
    int state_ = 0;
    // Appearance ids by state name ("N", "D", "Off", an on-state name …).
    std::vector<std::pair<std::string, int>> appearances_;
};

class CPDFPushButton : public CPDFControl {
public:
    explicit CPDFPushButton(const std::u16string& name) : CPDFControl(pdfPushButton, name) {}
    void SetCaption(int state, const std::u16string& caption);
    const std::u16string& GetCaption(int state) const;
    void DrawAppearance(detail::AppearanceCanvas& canvas) override;

private:
    std::u16string captions_[3];
};

// A check box or a radio button.
class CPDFToggleButton : public CPDFControl {
public:
    CPDFToggleButton(PDFControlType type, const std::u16string& name) : CPDFControl(type, name) {}
    // The value the field takes while this button is on; empty means "Yes" for a check box and a
    // name made from the button's position in its group for a radio button.
    void SetExportValue(const std::u16string& value) { exportValue_ = value; }
    const std::u16string& GetExportValue() const { return exportValue_; }
    void SetState(int state) override;
    void DrawAppearance(detail::AppearanceCanvas& canvas) override;

private:
    friend class detail::FormWriter;
    std::u16string exportValue_;
    std::string onState_;     // the appearance state name, fixed when saving
    uint64_t switchedOn_ = 0; // order of the last switch-on: the latest one of a group wins
};

class CPDFEditBox : public CPDFControl {
public:
    explicit CPDFEditBox(const std::u16string& name) : CPDFControl(pdfEditBox, name) {}
    // The text; a line break makes the box multi-line.
    void SetValue(const std::u16string& value) { value_ = value; }
    const std::u16string& GetValue() const { return value_; }
    void DrawAppearance(detail::AppearanceCanvas& canvas) override;

private:
    std::u16string value_;
};

// A list box; also the base of the combo box.
class CPDFChoice : public CPDFControl {
public:
    explicit CPDFChoice(const std::u16string& name, PDFControlType type = pdfListBox)
        : CPDFControl(type, name)
    {}
    struct Item {
        std::u16string text;        // shown
        std::u16string exportValue; // the field's value when chosen; empty: the text
    };
    // Inserts before `index`; an index past the end (or negative) appends.
    void InsertItem(int index, const std::u16string& text, const std::u16string& exportValue);
    const std::vector<Item>& Items() const { return items_; }
    // -1 or an index past the end: none.
    void SetDefaultItem(int index) { default_ = index; }
    int GetDefaultItem() const { return default_; }
    void SetCurrentSelection(int index) { current_ = index; }
    int GetCurrentSelection() const { return current_; }
    void DrawAppearance(detail::AppearanceCanvas& canvas) override;

    // The value shown and stored: the current item's export value, or none.
    virtual std::u16string CurrentValue() const;

protected:
    std::vector<Item> items_;
    int default_ = -1;
    int current_ = -1;
};

class CPDFComboBox : public CPDFChoice {
public:
    explicit CPDFComboBox(const std::u16string& name) : CPDFChoice(name, pdfComboBox) {}
    // The typed text of an editable combo box; empty: the current item.
    void SetValue(const std::u16string& value) { value_ = value; }
    const std::u16string& GetValue() const { return value_; }
    std::u16string CurrentValue() const override;
    void DrawAppearance(detail::AppearanceCanvas& canvas) override;

private:
    std::u16string value_;
};

} // namespace pdf
