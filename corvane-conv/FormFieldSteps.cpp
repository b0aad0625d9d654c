// Form fields: one interactive field per form control of the meta-job.

#include "corvane-conv/PDFMetaConverter.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::conv {

namespace {

// Casts the control the page returned to the class its form type implies. A mismatch throws, and
// the catch in AddFormFields turns that into a logged end of the whole pass.
template <class T> T& as(pdf::CPDFControl& control) {
    auto* typed = dynamic_cast<T*>(&control);
    if (!typed) throw std::logic_error("form control of an unexpected class");
    return *typed;
}

// Each item is inserted at its own index with an empty second string, which keeps the field's
// order.
void insertChoices(pdf::CPDFChoice& choice, const MetaFormField& field) {
    for (size_t i = 0; i < field.items.size(); ++i)
        choice.InsertItem(static_cast<int>(i), field.items[i], std::u16string());
}

} // namespace

void CPDFMetaConverter::AddFormFields() {
    // The list is cleared first, so radio buttons from an earlier call are not switched on again.
    radioButtons_.clear();
    try {
        for (const MetaFormField& field : reader_->GetFormFields()) {
            if (Stopped()) break;
            pdf::CPDFPage* page = PageAt(field.location.pageNumber);
            // Fields on missing pages, and controls the page did not create, are skipped without a
            // message.
            if (!page) continue;
            pdf::CPDFControl* control = page->InsertControl(field.name, field.formType, nullptr);
            if (!control) continue;
            switch (field.formType) {
            case pdf::pdfPushButton:
                as<pdf::CPDFPushButton>(*control).SetCaption(pdf::pdfStateNormal, field.caption);
                break;
            case pdf::pdfCheckBox:
                control->SetState(field.value);
                break;
            case pdf::pdfRadioButton:
                // Selected radio buttons are only recorded here and are switched on after all
                // fields exist.
                if (field.value != 0) radioButtons_.push_back(control);
                as<pdf::CPDFToggleButton>(*control).SetExportValue(field.exportValue);
                break;
            case pdf::pdfEditBox:
                as<pdf::CPDFEditBox>(*control).SetValue(field.caption);
                break;
            case pdf::pdfListBox:
                insertChoices(as<pdf::CPDFChoice>(*control), field);
                break;
            case pdf::pdfComboBox: {
                auto& combo = as<pdf::CPDFComboBox>(*control);
                insertChoices(combo, field);
                combo.SetDefaultItem(field.defaultItem);
                combo.SetCurrentSelection(field.currentItem);
                // An editable combo box keeps its flags, gains the edit flag and gets the typed
                // text; any other combo box has all flags cleared.
                if (field.editable != 0) {
                    combo.SetFlags(combo.GetFlags() | pdf::pdfFlagEdit);
                    combo.SetValue(field.valueText);
                } else {
                    combo.SetFlags(0);
                }
                break;
            }
            }
            control->SetDescription(field.help);
            // The control's rectangle is the field's location placed on its page.
            control->SetRect(Place(Placement(page), field.location), 0);
        }
        // Switched on only now that every field exists, in the order the fields were made, so the
        // last selected button of a group is the one left on.
        for (pdf::CPDFControl* radio : radioButtons_)
            radio->SetState(1);
    } catch (...) {
        // Any exception ends the pass. Fields made so far stay, and the recorded radio buttons are
        // not switched on.
        platform::outputDebugString(u"Exception in CPDFMetaConverter::AddFormFields");
    }
}

} // namespace corvane::conv
