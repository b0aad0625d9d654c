// Form fields as a form-aware reader (qpdf's form helpers) and a plain viewer (appearances) see
// them.

#include <map>

#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Forms = PdfTest;

// One entry per field name: the object that carries the name and every widget annotation that
// belongs to it.
struct Field {
    QPDFFormFieldObjectHelper field; // the object that carries the name
    std::vector<QPDFAnnotationObjectHelper> widgets;
};

// qpdf lists each widget of a field as a terminal field of its own: gather them by name.
std::map<std::string, Field> fieldsByName(QPDF& pdf)
{
    std::map<std::string, Field> out;
    QPDFAcroFormDocumentHelper forms(pdf);
    for (QPDFFormFieldObjectHelper& f : forms.getFormFields()) {
        QPDFObjectHandle named = f.getObjectHandle();
        // A widget without its own /T is a kid of the field, so the name sits on its parent.
        if (!named.hasKey("/T"))
            named = named.getKey("/Parent");
        // emplace keeps the first entry for a name; later widgets of that name are appended to it
        // rather than replacing it.
        auto [it, added] = out.emplace(f.getFullyQualifiedName(),
                                       Field{QPDFFormFieldObjectHelper(named), {}});
        // Every widget listed under one name must lead back to the same named object, so one name
        // never splits into two fields.
        EXPECT_EQ(it->second.field.getObjectHandle().getObjGen(), named.getObjGen());
        for (QPDFAnnotationObjectHelper& w : forms.getAnnotationsForField(f))
            it->second.widgets.push_back(w);
    }
    return out;
}

// Every widget of the field shows something without form support: an appearance stream for its
// current state.
void expectAppearance(Field field)
{
    for (QPDFAnnotationObjectHelper w : field.widgets) {
        // /N is the normal appearance; for a state dictionary qpdf picks the stream that matches
        // the widget's /AS.
        QPDFObjectHandle ap = w.getAppearanceStream("/N");
        EXPECT_TRUE(ap.isStream()) << field.field.getFullyQualifiedName();
        if (ap.isStream()) {
            EXPECT_TRUE(ap.getDict().getKey("/BBox").isArray());
        }
    }
}

TEST_F(Forms, EveryKindIsWrittenWithItsValues)
{
    CPDFDocument doc;
    addPages(doc, 2);
    CPDFPage* page = doc.GetPage(1);
    double y = 700;
    // Each call moves down 40 points and returns a box 24 points high: the first call gives y =
    // 660, so the box spans 660 to 684 between x 100 and 300.
    auto next = [&] { y -= 40; return CRectF(100, 300, y + 24, y); };

    // The casts rely on InsertControl returning an object of the kind that was asked for.
    auto* button = static_cast<CPDFPushButton*>(page->InsertControl(u"Send", pdfPushButton));
    button->SetCaption(pdfStateNormal, u"Send now");
    button->SetCaption(pdfStateDown, u"Sending");
    button->SetDescription(u"Sends the form");
    button->SetRect(next(), 0);
    CPDFControl* check = page->InsertControl(u"Agree", pdfCheckBox);
    // State 1 is written as the value /Yes with /AS /Yes; state 0 on the next box gives /Off for
    // both.
    check->SetState(1);
    check->SetRect(next(), 0);
    CPDFControl* unchecked = page->InsertControl(u"Newsletter", pdfCheckBox);
    unchecked->SetState(0);
    unchecked->SetRect(next(), 0);
    auto* edit = static_cast<CPDFEditBox*>(page->InsertControl(u"Address", pdfEditBox));
    // The CR LF pair is kept verbatim in the value, and the field is written with the multi-line
    // flag 0x1000.
    edit->SetValue(u"1 Main Street\r\nSpringfield");
    edit->SetDescription(u"Where we write to");
    edit->SetRect(next(), 0);
    auto* list = static_cast<CPDFChoice*>(page->InsertControl(u"Colour", pdfListBox));
    list->InsertItem(0, u"Red", u"");
    list->InsertItem(1, u"Blue", u"");
    // Inserting at index 1 puts Green between Red and Blue; because it has the export value G it
    // is written as the pair [(G) (Green)].
    list->InsertItem(1, u"Green", u"G"); // before Blue
    // Selection 1 is now Green, so the written value is its export value G rather than its text.
    list->SetCurrentSelection(1);
    list->SetRect(next(), 0);
    auto* combo = static_cast<CPDFComboBox*>(page->InsertControl(u"Country", pdfComboBox));
    // Index 100 lies past the end, so each item is appended: France, Deutschland, Italia.
    for (const char16_t* c : {u"France", u"Deutschland", u"Italia"})
        combo->InsertItem(100, c, u"");
    combo->SetDefaultItem(0);
    // Default 0 is France and selection 2 is Italia, read back as /DV and /V.
    combo->SetCurrentSelection(2);
    // Clearing the flags still leaves the combo bit 0x20000, as checked below.
    combo->SetFlags(0);
    combo->SetRect(next(), 0);
    auto* typed = static_cast<CPDFComboBox*>(page->InsertControl(u"City", pdfComboBox));
    typed->InsertItem(0, u"Paris", u"");
    // -1 clears both the default and the selection, so no /DV is written.
    typed->SetDefaultItem(-1);
    typed->SetCurrentSelection(-1);
    // With 0x40000 added to the flags, a value that is not in the list is written as typed.
    typed->SetFlags(typed->GetFlags() | 0x40000);
    typed->SetValue(u"Zürich");
    typed->SetRect(next(), 0);
    auto* empty = static_cast<CPDFChoice*>(page->InsertControl(u"Nothing", pdfListBox));
    empty->SetRect(next(), 0);

    auto pdf = saveAndOpen(doc);
    QPDFObjectHandle form = pdf->getRoot().getKey("/AcroForm");
    // NeedAppearances is false because each widget carries its own appearance stream; /DR supplies
    // the Helv font.
    EXPECT_FALSE(form.getKey("/NeedAppearances").getBoolValue());
    EXPECT_TRUE(form.getKey("/DR").getKey("/Font").hasKey("/Helv"));
    auto fields = fieldsByName(*pdf);
    // Eight controls with eight distinct names give eight fields.
    ASSERT_EQ(fields.size(), 8u);
    for (auto& [name, field] : fields)
        expectAppearance(field);
    auto field = [&](const char* name) { return fields.at(name).field; };

    QPDFFormFieldObjectHelper f = field("Send");
    EXPECT_TRUE(f.isPushbutton());
    EXPECT_EQ(f.getAlternativeName(), "Sends the form");
    EXPECT_EQ(f.getObjectHandle().getKey("/MK").getKey("/CA").getUTF8Value(), "Send now");
    EXPECT_TRUE(f.getObjectHandle().getKey("/AP").getKey("/D").isStream());

    EXPECT_TRUE(field("Agree").isCheckbox());
    EXPECT_EQ(field("Agree").getValue().unparse(), "/Yes");
    EXPECT_TRUE(field("Agree").getObjectHandle().getKey("/AS").isNameAndEquals("/Yes"));
    EXPECT_EQ(field("Newsletter").getValue().unparse(), "/Off");
    EXPECT_TRUE(field("Newsletter").getObjectHandle().getKey("/AS").isNameAndEquals("/Off"));

    f = field("Address");
    EXPECT_TRUE(f.isText());
    EXPECT_EQ(f.getValueAsString(), "1 Main Street\r\nSpringfield");
    EXPECT_EQ(f.getAlternativeName(), "Where we write to");
    EXPECT_TRUE(f.getFlags() & 0x1000); // multi-line

    f = field("Colour");
    EXPECT_TRUE(f.isChoice());
    // A list box is written without the combo bit 0x20000.
    EXPECT_FALSE(f.getFlags() & 0x20000);
    EXPECT_EQ(f.getObjectHandle().getKey("/Opt").unparse(), "[ (Red) [ (G) (Green) ] (Blue) ]");
    EXPECT_EQ(f.getValueAsString(), "G");

    f = field("Country");
    EXPECT_EQ(f.getFlags(), 0x20000); // still a combo box with the caller's flags cleared
    EXPECT_EQ(f.getValueAsString(), "Italia");
    EXPECT_EQ(f.getDefaultValueAsString(), "France");

    f = field("City");
    EXPECT_EQ(f.getFlags(), 0x20000 | 0x40000);
    EXPECT_EQ(f.getValueAsString(), "Zürich");
    EXPECT_FALSE(f.getObjectHandle().hasKey("/DV"));

    EXPECT_EQ(field("Nothing").getObjectHandle().getKey("/Opt").getArrayNItems(), 0);
}

TEST_F(Forms, RadioButtonsOfOneNameFormOneField)
{
    CPDFDocument doc;
    addPages(doc, 2);
    std::vector<CPDFToggleButton*> radios;
    // Export values for the four radios: one repeated (Small) and one empty.
    const char16_t* exports[] = {u"Small", u"", u"Small", u"Large"};
    for (int i = 0; i < 4; ++i) {
        // i / 2 puts radios 0 and 1 on the first page and 2 and 3 on the second, so one field
        // spans two pages.
        CPDFPage* page = doc.GetPage(i / 2);
        auto* r = static_cast<CPDFToggleButton*>(page->InsertControl(u"Size", pdfRadioButton));
        r->SetExportValue(exports[i]);
        r->SetRect(CRectF(100 + 30 * i, 116 + 30 * i, 500, 484), 0);
        radios.push_back(r);
    }
    // Switched on in order: the last one wins, the others are off.
    radios[3]->SetState(1);
    radios[1]->SetState(1);
    // Another group does not interfere.
    auto* other = static_cast<CPDFToggleButton*>(doc.GetPage(0)->InsertControl(u"Kind", pdfRadioButton));
    other->SetExportValue(u"A");
    other->SetRect(CRectF(10, 26, 30, 14), 0);

    auto pdf = saveAndOpen(doc);
    auto fields = fieldsByName(*pdf);
    ASSERT_EQ(fields.size(), 2u);
    QPDFFormFieldObjectHelper size = fields.at("Size").field;
    EXPECT_TRUE(size.isRadioButton());
    EXPECT_EQ(size.getObjectHandle().getKey("/Kids").getArrayNItems(), 4);
    const auto& widgets = fields.at("Size").widgets;
    ASSERT_EQ(widgets.size(), 4u);
    std::vector<std::string> states, shown;
    for (QPDFAnnotationObjectHelper w : widgets) {
        // Each widget's normal appearance holds /Off and one on-state; removing /Off leaves
        // exactly that state.
        std::set<std::string> keys = w.getAppearanceDictionary().getKey("/N").getKeys();
        keys.erase("/Off");
        ASSERT_EQ(keys.size(), 1u);
        states.push_back(*keys.begin());
        shown.push_back(w.getAppearanceState());
    }
    // Empty exports become Choice plus the 1-based position (Choice2), repeated ones get a suffix
    // (Small_2), and the rest keep their export value.
    EXPECT_EQ(states, (std::vector<std::string>{"/Small", "/Choice2", "/Small_2", "/Large"}));
    EXPECT_EQ(size.getValue().unparse(), "/Choice2");
    EXPECT_EQ(shown, (std::vector<std::string>{"/Off", "/Choice2", "/Off", "/Off"}));
    // The other group was never switched on, so its value stays /Off.
    EXPECT_EQ(fields.at("Kind").field.getValue().unparse(), "/Off");
}

TEST_F(Forms, NamesAreKeptDistinct)
{
    CPDFDocument doc;
    addPages(doc, 1);
    CPDFPage* page = doc.GetPage(0);
    page->InsertControl(u"Total", pdfEditBox)->SetRect(CRectF(10, 100, 30, 10), 0);
    // A second control named Total of another kind is written as Total_2.
    page->InsertControl(u"Total", pdfCheckBox)->SetRect(CRectF(10, 30, 60, 40), 0);
    CPDFControl* first = page->InsertControl(u"Sum", pdfEditBox);
    first->SetRect(CRectF(10, 100, 90, 70), 0);
    // A second widget of the same field.
    CPDFControl* second = page->InsertControl(u"ignored", pdfCheckBox, first);
    EXPECT_EQ(second->GetType(), pdfEditBox);
    second->SetRect(CRectF(110, 200, 90, 70), 0);
    // A dot separates parts of a qualified field name in PDF, so this name is written as a_b.
    page->InsertControl(u"a.b", pdfEditBox)->SetRect(CRectF(10, 100, 130, 110), 0);

    auto pdf = saveAndOpen(doc);
    auto fields = fieldsByName(*pdf);
    // Four names in the file: Total, Total_2, Sum and a_b, with Sum holding two widgets.
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_TRUE(fields.at("Total").field.isText());
    EXPECT_TRUE(fields.at("Total_2").field.isCheckbox());
    EXPECT_TRUE(fields.count("a_b"));
    EXPECT_EQ(fields.at("Sum").widgets.size(), 2u);
}

} // namespace
} // namespace pdf::test
