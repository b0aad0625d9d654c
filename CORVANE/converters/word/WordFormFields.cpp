// The Word importer's form fields: the legacy text fields, check boxes and drop-downs become
// fields of the PDF form with their values, placed over the field's printed text.

#include "CORVANE/converters/word/WordAutomation.h"
#include "CORVANE/converters/word/WordMetaImporter.h"
#include "CORVANE/converters/word/WordSelection.h"

namespace corvane::converters {

using namespace word;

namespace {

// The field's box reaches a little past the text: 1.5 % of the line height to the right and
// below the line.
constexpr double kLineHeightMargin = 0.015;

// Adds the field of Word's kind `type`; none for kinds the PDF form has no field for.
FormFieldView* AddField(FormFieldCollection& fields, com::IDispatch* field, int type) {
    const std::u16string name = com::GetProperty(field, u"Name").ToString();
    switch (type) {
    case wdFieldFormTextInput: {
        FormFieldView& view = fields.AddTextField(name);
        view.SetCaption(com::GetProperty(field, u"Result").ToString());
        return &view;
    }
    case wdFieldFormCheckBox: {
        FormFieldView& view = fields.AddCheckBox(name);
        const auto box = ObjectProperty(field, u"CheckBox");
        view.SetValue(com::GetProperty(box.get(), u"Value").ToBool() ? 1 : 0);
        return &view;
    }
    case wdFieldFormDropDown: {
        FormFieldView& view = fields.AddComboBox(name);
        const auto dropDown = ObjectProperty(field, u"DropDown");
        const auto entries = ObjectProperty(dropDown.get(), u"ListEntries");
        const int count = Count(entries.get());
        for (int i = 1; i <= count; ++i)
            view.AddItem(com::GetProperty(Item(entries.get(), i).get(), u"Name").ToString());
        view.SetCurrent(com::GetProperty(dropDown.get(), u"Value").ToI4() - 1);
        view.SetDefault(com::GetProperty(dropDown.get(), u"Default").ToI4() - 1);
        return &view;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool CWordMetaImporter::CollectFormFields() {
    if (ProfileValue("Forms") != 2) return true;
    FormFieldCollection& fields = metaJob_->FormFields();
    const auto formFields = ObjectProperty(document_.get(), u"FormFields");
    const int count = Count(formFields.get());
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        const auto field = Item(formFields.get(), i);
        const auto range = ObjectProperty(field.get(), u"Range");
        const std::optional<int> page = PrintedPageOf(range.get());
        if (!page) continue;
        FormFieldView* view = AddField(fields, field.get(), com::GetProperty(field.get(), u"Type").ToI4());
        if (!view) continue;
        view->SetHelp(com::GetProperty(field.get(), u"HelpText").ToString());

        WordSelection selection(application_.get());
        selection.Select(range.get());
        const double x1 = selection.X(), y1 = selection.Y();
        selection.SetStart(selection.End());
        const double x2 = selection.X();
        const double height = selection.LineHeightAt(selection.Start());
        view->Location().SetPageNumber(*page);
        view->Location().SetRect(x1, y1, x2 + kLineHeightMargin * height,
                                 y1 + (1 + kLineHeightMargin) * height);
    }
    return true;
}

} // namespace corvane::converters
