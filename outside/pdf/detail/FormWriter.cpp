/*
 * Groups the document's controls, page by page, into form fields and writes each field with its
 * widgets through qpdf. A control joins an earlier field only when both its partial name and its
 * kind match; otherwise it starts a new field under a name made unique. Each field gets a
 * dictionary with its kind bits, value and default appearance. A field with one widget is merged
 * with that widget; with several, each widget is its own annotation, linked by /Parent and listed
 * in /Kids. Toggle fields name an on state per widget first, and /AP, /AS and /V all use those
 * names. Widgets go into the caller's per-page annotation arrays, and the catalog gets an
 * /AcroForm listing the fields.
 */
#include "outside/pdf/detail/FormWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "outside/pdf/Document.h"
#include "outside/pdf/detail/FieldLook.h"
#include "outside/pdf/detail/SaveContext.h"
#include "outside/pdf/detail/Strings.h"

namespace pdf::detail {

namespace {

// Field flags that make a kind (always written whatever the caller's flags).
constexpr uint32_t kNoToggleToOff = 0x4000, kRadio = 0x8000, kPushButton = 0x10000,
                   kCombo = 0x20000;

// One field being assembled: its final unique name, its kind, and its controls in the order met
// (page order, then control order within a page).
struct Field {
    std::string name;
    PDFControlType type;
    std::vector<CPDFControl*> widgets;
};

// Makes a PDF name from text given without the slash, e.g. "Btn" gives /Btn.
QPDFObjectHandle name(const std::string& text)
{
    return QPDFObjectHandle::newName("/" + text);
}

// A one-component DeviceGray colour array for /MK's /BC and /BG, written with at most two
// decimals, e.g. grey(0.3) gives [0.3].
QPDFObjectHandle grey(double level)
{
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    array.appendItem(QPDFObjectHandle::newReal(level, 2, true));
    return array;
}

// A period separates the parts of a field's full name: inside one name it becomes "_".
std::string partialName(const std::u16string& name)
{
    std::string out = utf8(name);
    // "total.net" becomes "total_net", so the control's name stays a single part of the full name.
    std::replace(out.begin(), out.end(), '.', '_');
    return out;
}

// Returns `wanted` when it is free, otherwise the first free one of wanted_2, wanted_3 and so on,
// and records the result. With "Name" and "Name_2" taken, "Name" gives "Name_3". Recording every
// result keeps later calls from handing out the same name twice.
std::string uniqueAmong(const std::string& wanted, std::set<std::string>& taken)
{
    std::string candidate = wanted;
    for (int n = 2; taken.count(candidate); ++n)
        candidate = wanted + "_" + std::to_string(n);
    taken.insert(candidate);
    return candidate;
}

// Only an edit box can be multiline through its value (any CR or LF in it); every other kind
// counts as multiline only through the flag.
bool multiline(const CPDFControl* control)
{
    if (control->GetFlags() & pdfFlagMultiline)
        return true;
    auto* edit = dynamic_cast<const CPDFEditBox*>(control);
    return edit && edit->GetValue().find_first_of(u"\r\n") != std::u16string::npos;
}

// Toggles use ZapfDingbats at size 0, the automatic size. List boxes and multiline text use
// kMultilineFontSize; everything else gets a size from the rectangle's height. The size is
// truncated, so 11.7 is written as "11".
std::string defaultAppearance(const CPDFControl* control)
{
    const PDFControlType type = control->GetType();
    if (type == pdfCheckBox || type == pdfRadioButton)
        return "/ZaDb 0 Tf 0 g";
    const double size = type == pdfListBox || multiline(control)
                            ? kMultilineFontSize
                            : fieldFontSize(control->GetRect().Height());
    return "/Helv " + std::to_string(static_cast<int>(size)) + " Tf 0 g";
}

// The /DR dictionary behind the Helv and ZaDb names used in the /DA strings: two standard Type1
// fonts, not embedded.
QPDFObjectHandle resources()
{
    return QPDFObjectHandle::parse(
        "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
        " /Encoding /WinAnsiEncoding >> /ZaDb << /Type /Font /Subtype /Type1"
        " /BaseFont /ZapfDingbats >> >> >>");
}

// An item's value is its export value when it has one, otherwise its display text.
QPDFObjectHandle choiceValue(const CPDFChoice::Item& item)
{
    return textString(item.exportValue.empty() ? item.text : item.exportValue);
}

} // namespace

void FormWriter::write(std::vector<QPDFObjectHandle>& annots)
{
    const CPDFDocument& document = context_.document;
    // byName maps each final field name to its index in `fields`, and `taken` holds every name
    // handed out so far.
    std::vector<Field> fields;
    std::map<std::string, size_t> byName;
    std::set<std::string> taken;
    for (int i = 0; i < document.GetPageCount(); ++i) {
        for (CPDFControl* control : document.GetPage(i)->Controls()) {
            const std::string wanted = partialName(control->GetName());
            // The lookup uses the control's own name against final names. A control named "A_2"
            // therefore joins a field that got "A_2" as a suffix, provided the kinds match.
            auto it = byName.find(wanted);
            if (it != byName.end() && fields[it->second].type == control->GetType()) {
                fields[it->second].widgets.push_back(control);
                continue;
            }
            // A new field; a name already used by a field of another kind gets a suffix.
            const std::string fieldName = uniqueAmong(wanted, taken);
            byName.emplace(fieldName, fields.size());
            fields.push_back({fieldName, control->GetType(), {control}});
        }
    }
    // With no controls there is no /AcroForm, and `annots` is left as it was.
    if (fields.empty())
        return;

    QPDFObjectHandle fieldArray = QPDFObjectHandle::newArray();
    for (Field& field : fields) {
        CPDFControl* first = field.widgets.front();
        // The field is indirect so that /Fields and each kid's /Parent can refer to it.
        QPDFObjectHandle fd = context_.pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        fd.replaceKey("/T", QPDFObjectHandle::newUnicodeString(field.name));
        // /TU comes from the first widget, in field order, that has a non-empty description.
        for (CPDFControl* widget : field.widgets)
            if (!widget->GetDescription().empty()) {
                fd.replaceKey("/TU", textString(widget->GetDescription()));
                break;
            }
        // The first control's flags are the base, and the kind bits below are only ever ORed in. A
        // push button with flag 2 ends up with 0x10002.
        uint32_t flags = first->GetFlags();
        // Indexed like field.widgets. Only toggle fields fill it; for other kinds the entries stay
        // empty.
        std::vector<std::string> onStates(field.widgets.size());
        // The toggle value when no widget is on.
        std::string value = "Off";

        switch (field.type) {
        case pdfPushButton:
            fd.replaceKey("/FT", name("Btn"));
            flags |= kPushButton;
            break;
        case pdfCheckBox:
        case pdfRadioButton: {
            fd.replaceKey("/FT", name("Btn"));
            const bool radio = field.type == pdfRadioButton;
            // 0x8000 | 0x4000 gives 0xC000.
            if (radio)
                flags |= kRadio | kNoToggleToOff;
            // Seeded with "Off" so that no on state can take that name. A radio button exporting
            // "Off" becomes "Off_2".
            std::set<std::string> used{"Off"};
            const CPDFToggleButton* winner = nullptr;
            for (size_t k = 0; k < field.widgets.size(); ++k) {
                auto* toggle = static_cast<CPDFToggleButton*>(field.widgets[k]);
                std::string wanted = utf8(toggle->GetExportValue());
                // Without an export value, the radio button at k = 0 is called "Choice1", and
                // every check box is called "Yes".
                if (wanted.empty())
                    wanted = radio ? "Choice" + std::to_string(k + 1) : "Yes";
                // Check boxes of one field share their on state; radio buttons each have one.
                onStates[k] = radio ? uniqueAmong(wanted, used) : wanted;
                // Storing the name on the control lets the winner's value be read back at the next
                // step.
                toggle->onState_ = onStates[k];
                // Of the toggles that are on, the one with the greatest switchedOn_ wins; on a tie
                // the earlier widget is kept.
                if (toggle->GetState() && (!winner || toggle->switchedOn_ > winner->switchedOn_))
                    winner = toggle;
            }
            if (winner)
                value = winner->onState_;
            // For check boxes this /V is replaced further down by the value taken from the
            // widgets' states.
            fd.replaceKey("/V", name(value));
            fd.replaceKey("/DV", name("Off"));
            break;
        }
        case pdfEditBox: {
            fd.replaceKey("/FT", name("Tx"));
            // Only the first widget's value and its line breaks decide the field's /V and its
            // multiline flag.
            auto* edit = static_cast<CPDFEditBox*>(first);
            if (multiline(edit))
                flags |= pdfFlagMultiline;
            fd.replaceKey("/V", textString(edit->GetValue()));
            break;
        }
        case pdfListBox:
        case pdfComboBox: {
            fd.replaceKey("/FT", name("Ch"));
            if (field.type == pdfComboBox)
                flags |= kCombo;
            auto* choice = static_cast<CPDFChoice*>(first);
            const auto& items = choice->Items();
            QPDFObjectHandle options = QPDFObjectHandle::newArray();
            // An item whose export value is empty or equal to its text becomes a plain string; any
            // other item becomes an [export, text] pair.
            for (const auto& item : items) {
                if (item.exportValue.empty() || item.exportValue == item.text) {
                    options.appendItem(textString(item.text));
                } else {
                    QPDFObjectHandle pair = QPDFObjectHandle::newArray();
                    pair.appendItem(textString(item.exportValue));
                    pair.appendItem(textString(item.text));
                    options.appendItem(pair);
                }
            }
            fd.replaceKey("/Opt", options);
            const std::u16string current = choice->CurrentValue();
            if (!current.empty())
                fd.replaceKey("/V", textString(current));
            // A selection of -1, or one past the end of the list, writes no /I.
            const int selected = choice->GetCurrentSelection();
            if (selected >= 0 && static_cast<size_t>(selected) < items.size()) {
                QPDFObjectHandle indices = QPDFObjectHandle::newArray();
                indices.appendItem(QPDFObjectHandle::newInteger(selected));
                fd.replaceKey("/I", indices);
            }
            const int defaultItem = choice->GetDefaultItem();
            // /DV is written only when the default index lies inside the item list.
            if (defaultItem >= 0 && static_cast<size_t>(defaultItem) < items.size())
                fd.replaceKey("/DV", choiceValue(items[static_cast<size_t>(defaultItem)]));
            break;
        }
        }
        fd.replaceKey("/Ff", QPDFObjectHandle::newInteger(flags));
        // /DA is also taken from the first widget, so its kind and height set the size for the
        // whole field.
        fd.replaceKey("/DA", QPDFObjectHandle::newString(defaultAppearance(first)));

        // The widgets: merged into the field when it has one, its kids otherwise.
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        for (size_t k = 0; k < field.widgets.size(); ++k) {
            CPDFControl* control = field.widgets[k];
            // With a single widget, the widget keys are written into the field dictionary itself.
            QPDFObjectHandle widget =
                field.widgets.size() == 1
                    ? fd
                    : context_.pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            widget.replaceKey("/Type", name("Annot"));
            widget.replaceKey("/Subtype", name("Widget"));
            // The corners are sorted so /Rect always runs lower-left to upper-right. With left 100
            // and right 50, x runs from 50 to 100.
            const CRectF r = control->GetRect();
            widget.replaceKey("/Rect",
                              QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                  std::min(r.left, r.right), std::min(r.top, r.bottom),
                                  std::max(r.left, r.right), std::max(r.top, r.bottom))));
            // 4 is the Print annotation flag.
            widget.replaceKey("/F", QPDFObjectHandle::newInteger(4));
            QPDFObjectHandle page = context_.pageObject(control->GetPage());
            // /P is set only when the page has an object.
            if (!page.isNull())
                widget.replaceKey("/P", page);
            QPDFObjectHandle mk = QPDFObjectHandle::newDictionary();
            mk.replaceKey("/BC", grey(0.3));
            mk.replaceKey("/BG", grey(control->GetType() == pdfPushButton ? 0.85 : 1));
            QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
            if (control->GetType() == pdfCheckBox || control->GetType() == pdfRadioButton) {
                // ZapfDingbats characters: "4" is the check mark and "l" the filled circle.
                mk.replaceKey("/CA", QPDFObjectHandle::newString(
                                         control->GetType() == pdfCheckBox ? "4" : "l"));
                QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
                // The appearance state "on" is renamed to this widget's on state; other states,
                // such as "Off", keep their names.
                for (const auto& [state, id] : control->appearances_)
                    states.replaceKey("/" + (state == "on" ? onStates[k] : state),
                                      context_.appearance(id));
                ap.replaceKey("/N", states);
                // The on states within a radio field are unique, so only the winner's widget
                // matches `value`. A check box shows its own state.
                const bool on = control->GetType() == pdfCheckBox
                                    ? control->GetState() != 0
                                    : onStates[k] == value;
                widget.replaceKey("/AS", name(on ? onStates[k] : "Off"));
            } else {
                // Other kinds use their appearance state names as they are, e.g. "N" becomes /N.
                for (const auto& [state, id] : control->appearances_)
                    ap.replaceKey("/" + state, context_.appearance(id));
                if (auto* button = dynamic_cast<CPDFPushButton*>(control)) {
                    // /CA is always written; /RC and /AC only when those captions are non-empty.
                    mk.replaceKey("/CA", textString(button->GetCaption(pdfStateNormal)));
                    if (!button->GetCaption(pdfStateRollover).empty())
                        mk.replaceKey("/RC", textString(button->GetCaption(pdfStateRollover)));
                    if (!button->GetCaption(pdfStateDown).empty())
                        mk.replaceKey("/AC", textString(button->GetCaption(pdfStateDown)));
                }
            }
            widget.replaceKey("/MK", mk);
            widget.replaceKey("/AP", ap);
            if (field.widgets.size() > 1) {
                widget.replaceKey("/Parent", fd);
                kids.appendItem(widget);
            }
            // A control whose page has no index still belongs to the field but is placed in no
            // page's array. `annots` must have an entry for every page index.
            const int pageIndex = document.GetPageIndex(control->GetPage());
            if (pageIndex >= 0)
                annots[static_cast<size_t>(pageIndex)].appendItem(widget);
        }
        if (field.widgets.size() > 1)
            fd.replaceKey("/Kids", kids);
        // A check box field of several widgets is on when any of them is.
        if (field.type == pdfCheckBox) {
            std::string checked = "Off";
            // The last widget that is on decides. With k = 0 "Yes" off and k = 1 "A" on, /V is /A.
            for (size_t k = 0; k < field.widgets.size(); ++k)
                if (field.widgets[k]->GetState())
                    checked = onStates[k];
            fd.replaceKey("/V", name(checked));
        }
        fieldArray.appendItem(fd);
    }

    QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
    form.replaceKey("/Fields", fieldArray);
    // False tells viewers to draw the /AP streams written above rather than build their own.
    form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(false));
    form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
    form.replaceKey("/DR", resources());
    // Replaces any /AcroForm the catalog already has.
    context_.pdf.getRoot().replaceKey("/AcroForm", context_.pdf.makeIndirectObject(form));
}

} // namespace pdf::detail
