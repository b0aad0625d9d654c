/*
 * Builds a Qt dialog from a DialogTemplate. Each template control becomes a widget placed by
 * dialog units and keyed by its id in controls_. Then the texts, list items, ranges and column
 * headers are read from the interface-text entry at entryPath_, using the control names passed in.
 * The constructor runs creation, texts and mnemonics in that order, since the later steps look
 * widgets up by id. Callers then read and set control state by id through small accessors. Pages
 * marked child act as embedded widgets that leave Enter, Escape and background painting to their
 * owner.
 */
#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include "CORVANE/ui/RealNumbers.h"
#include "CORVANE/ui/controls/CheckBox.h"
#include "CORVANE/ui/controls/UIEdit.h"
#include "CORVANE/ui/controls/UIListCtrl.h"
#include "CORVANE/ui/dialog/Fonts.h"
#include "CORVANE/ui/skin/SkinnedWidgetStyle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

namespace corvane::ui {

namespace {

// The view need not end in a null, so its size is passed explicitly; an empty caption gives an
// empty string.
QString Placeholder(std::string_view caption) {
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

} // namespace

InterfaceDialog::InterfaceDialog(const UiResources& ui, int templateId, std::string entryPath,
                                 std::vector<ControlName> names, QWidget* parent)
    : QDialog(parent), ui_(ui), template_(&FindDialogTemplate(templateId)),
      entryPath_(std::move(entryPath)), units_(DialogFont()) {
    // Only controls with a name get texts from the entry; the others keep their template
    // placeholders.
    for (const auto& n : names)
        names_[n.id] = n.name;
    setFont(DialogFont());
    setStyle(ui_.WidgetStyle());
    // A child page becomes a plain widget so it can sit inside another dialog; top-level dialogs
    // only lose the help button.
    if (template_->child) {
        setWindowFlags(Qt::Widget);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
    // For example, a 406 by 273 template with bases 6 and 13 is (406*6+2)/4 = 609 by (273*13+4)/8
    // = 444 pixels.
    setFixedSize(units_.X(template_->cx), units_.Y(template_->cy));
    setWindowTitle(Placeholder(template_->caption));
    CreateControls();
    ApplyTexts();
    ConnectMnemonics();
}

InterfaceDialog::~InterfaceDialog() = default;

int InterfaceDialog::DoModal() {
    return exec();
}

QWidget* InterfaceDialog::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

std::string_view InterfaceDialog::NameOf(int id) const {
    auto it = names_.find(id);
    return it == names_.end() ? std::string_view() : it->second;
}

// With an entry path "A" and a control named "B" this gives "A\B"; a control with no name gives an
// empty string.
std::string InterfaceDialog::ControlEntryPath(int id) const {
    std::string_view name = NameOf(id);
    if (name.empty()) return {};
    return entryPath_ + "\\" + std::string(name);
}

// Walks the template in tab order, so widgets are created in that order and keep it for Tab focus.
// A Spin must come after the edit it names, because its buddy is looked up among the controls
// already made.
void InterfaceDialog::CreateControls() {
    QWidget* radioGroupHolder = nullptr;
    for (const auto& control : template_->controls) {
        if (control.kind == ControlKind::Spin) {
            // The arrows join the edit they belong to: one spin box over both places.
            QWidget* edit = Control(control.buddy);
            if (edit) {
                // In the export page, edit 210 at (130,100,40,13) and its spin at (170,100,12,13)
                // join into one spin box spanning units 130 to 181.
                QRect both = edit->geometry().united(
                    units_.ToPixels(control.x, control.y, control.cx, control.cy));
                edit->setGeometry(both);
                // Both ids now reach the same QSpinBox. A Spin whose edit was not found gets no
                // entry, so Control returns null for it.
                controls_[control.id] = edit;
            }
            continue;
        }
        QWidget* widget = CreateControl(control, radioGroupHolder);
        // The object name is the decimal id.
        widget->setObjectName(QString::number(control.id));
        widget->setGeometry(units_.ToPixels(control.x, control.y, control.cx, control.cy));
        if (control.style & kDisabled) widget->setEnabled(false);
        if (control.style & kNoTabStop) widget->setFocusPolicy(Qt::ClickFocus);
        // Each child gets the dialog's skinned style explicitly, in addition to the one set on the
        // dialog.
        widget->setStyle(style());
        controls_[control.id] = widget;
    }
}

// radioGroupHolder is shared across calls from CreateControls and remembers the first button of
// the current radio group, which owns that group's QButtonGroup.
QWidget* InterfaceDialog::CreateControl(const ControlTemplate& control,
                                        QWidget*& radioGroupHolder) {
    const Skin* skin = ui_.GetSkin();
    const QString caption = Placeholder(control.caption);
    switch (control.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(caption, this);
        label->setWordWrap(true);
        label->setAlignment((control.style & kCentre ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(caption, this);
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(caption, this);
        if (control.kind == ControlKind::DefaultButton) button->setDefault(true);
        // OK and Cancel close the dialog by id, whether or not the button is the default one.
        if (control.id == IDOK) connect(button, &QPushButton::clicked, this, [this] { accept(); });
        if (control.id == IDCANCEL)
            connect(button, &QPushButton::clicked, this, [this] { reject(); });
        return button;
    }
    case ControlKind::CheckBox:
        return new CCheckBox(skin, CCheckBox::Kind::CheckBox, caption, this);
    case ControlKind::RadioButton: {
        auto* radio = new CCheckBox(skin, CCheckBox::Kind::Radio, caption, this);
        // Each group starts at a radio button marked as its start; one button group keeps its
        // members exclusive.
        auto* group = radioGroupHolder ? radioGroupHolder->findChild<QButtonGroup*>() : nullptr;
        // A radio button without the start bit joins the last group even when other controls come
        // between. The very first radio button opens a group even without the bit.
        if ((control.style & kGroupStart) || !group) {
            radioGroupHolder = radio;
            group = new QButtonGroup(radio);
        }
        group->addButton(radio);
        return radio;
    }
    case ControlKind::Edit: {
        // An edit named as a Spin's buddy becomes a QSpinBox instead, and its read-only,
        // multi-line and password bits are not applied.
        for (const auto& other : template_->controls) {
            if (other.kind == ControlKind::Spin && other.buddy == control.id) {
                auto* spin = new QSpinBox(this);
                spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
                return spin;
            }
        }
        if (control.style & kMultiLine) {
            auto* edit = new QPlainTextEdit(this);
            edit->setReadOnly(control.style & kReadOnly);
            edit->setTabChangesFocus(true);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            return edit;
        }
        auto* edit = new CUIEdit(skin, this);
        edit->setReadOnly(control.style & kReadOnly);
        if (control.style & kPassword) edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::DropDownList: {
        auto* list = new QComboBox(this);
        list->setEditable(false);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return list;
    }
    case ControlKind::Spin:
        break; // joined to its edit above
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setTickPosition(QSlider::NoTicks);
        return slider;
    }
    case ControlKind::ListView:
        return new CUIListCtrl(skin, this);
    case ControlKind::Progress: {
        auto* bar = new QProgressBar(this);
        bar->setTextVisible(false);
        return bar;
    }
    case ControlKind::Frame: {
        auto* frame = new QWidget(this);
        frame->setFocusPolicy(Qt::NoFocus);
        return frame;
    }
    }
    // Reached only for Spin, which CreateControls never passes here; it keeps the result non-null.
    return new QWidget(this);
}

void InterfaceDialog::ApplyTexts() {
    XmlNode* entry = ui_.Entry(entryPath_);
    // The title and every caption then stay as the template's "~" placeholders.
    if (!entry) return; // the template's placeholders stay
    setWindowTitle(ShownText(entry->GetAttribute("Caption")));
    for (const auto& control : template_->controls) {
        std::string_view name = NameOf(control.id);
        if (name.empty()) continue;
        // The entry child for this control is found by the control's name.
        XmlNode* own = entry->FindPath(name);
        if (!own) continue;
        QWidget* widget = Control(control.id);
        const QString caption = ShownText(own->GetAttribute("Caption"));
        switch (control.kind) {
        case ControlKind::Static:
            if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(caption);
            break;
        case ControlKind::GroupBox:
            if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(caption);
            break;
        case ControlKind::Button:
        case ControlKind::DefaultButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(caption);
            break;
        case ControlKind::DropDownList:
            if (auto* list = qobject_cast<QComboBox*>(widget)) {
                // Items come from children named Item with a non-empty Caption, and each item's ID
                // attribute becomes its data, 0 when absent. The first item is selected, or none
                // for an empty list.
                list->clear();
                for (const auto& item : own->Children()) {
                    if (!XmlNamesEqual(item->GetName(), "Item")) continue;
                    std::string text = item->GetAttribute("Caption");
                    if (text.empty()) continue;
                    list->addItem(ShownText(text), item->GetAttributeInt("ID", 0));
                }
                list->setCurrentIndex(list->count() > 0 ? 0 : -1);
            }
            break;
        case ControlKind::Spin:
            if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
                // The range is set before the value, so DefValue is clamped into Min..Max; missing
                // attributes give 0..100 starting at the minimum.
                spin->setRange(own->GetAttributeInt("Min", 0), own->GetAttributeInt("Max", 100));
                spin->setValue(own->GetAttributeInt("DefValue", spin->minimum()));
            }
            break;
        case ControlKind::Slider:
            if (auto* slider = qobject_cast<QSlider*>(widget)) {
                // Positions 0..n stand for the values start, start + step, ..., end.
                double start = RealAttribute(*own, "SliderStart", 0),
                       end = RealAttribute(*own, "SliderEnd", 100);
                double step = RealAttribute(*own, "SliderStep", 1);
                // For example, start 0, end 100 and step 5 give positions 0..20. Start 0, end 1
                // and step 0.3 round 3.33 to 3. A zero step or an end not above the start gives
                // the single position 0, without dividing.
                int positions = step > 0 && end > start
                                    ? static_cast<int>(std::lround((end - start) / step))
                                    : 0;
                slider->setRange(0, positions);
                // The real start and end are kept as widget properties, since the slider itself
                // holds only position numbers.
                slider->setProperty("sliderStart", start);
                slider->setProperty("sliderEnd", end);
                slider->setProperty("sliderCaption", caption);
            }
            break;
        case ControlKind::ListView:
            if (auto* list = dynamic_cast<CUIListCtrl*>(widget)) {
                if (XmlNode* header = own->FindChild("Header")) {
                    QStringList titles;
                    for (const auto& column : header->Children())
                        titles << ShownText(column->GetAttribute("Name"));
                    // Both passes walk the same Header children, so the width read for column n is
                    // applied to the column named by child n; a missing width gives 100.
                    list->setColumnCount(static_cast<int>(titles.size()));
                    list->setHeaderLabels(titles);
                    int index = 0;
                    for (const auto& column : header->Children())
                        list->setColumnWidth(index++, column->GetAttributeInt("Width", 100));
                }
            }
            break;
        case ControlKind::Edit:
        case ControlKind::Progress:
        case ControlKind::Frame:
            break;
        }
    }
}

// Every path through the inner loop ends in a break, so only the control directly after a label is
// ever considered. A label followed by another label, group box, frame, progress bar or spin gets
// no buddy.
void InterfaceDialog::ConnectMnemonics() {
    // A label names the control after it in tab order; its mnemonic moves the focus there.
    const auto& controls = template_->controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::Static) continue;
        auto* label = Get<QLabel>(controls[i].id);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const ControlTemplate& next = controls[j];
            if (next.kind == ControlKind::Static || next.kind == ControlKind::GroupBox ||
                next.kind == ControlKind::Frame || next.kind == ControlKind::Progress ||
                next.kind == ControlKind::Spin)
                break;
            if (label) {
                label->setBuddy(Control(next.id));
                // Only controls without a caption of their own are recorded. In the export page,
                // label 248 is recorded for edit 210, but label 244 is only linked to button 245.
                if (next.kind == ControlKind::DropDownList || next.kind == ControlKind::Edit ||
                    next.kind == ControlKind::Slider || next.kind == ControlKind::ListView)
                    labelOf_[next.id] = label;
            }
            break;
        }
    }
}

// Greys or restores the label recorded by ConnectMnemonics together with its control, so a
// disabled edit or list does not keep a live-looking label.
void InterfaceDialog::EnableControl(int id, bool enable) {
    if (QWidget* widget = Control(id)) widget->setEnabled(enable);
    auto label = labelOf_.find(id);
    if (label != labelOf_.end()) label->second->setEnabled(enable);
}

bool InterfaceDialog::IsChecked(int id) const {
    auto* button = Get<QAbstractButton>(id);
    return button && button->isChecked();
}

void InterfaceDialog::SetChecked(int id, bool checked) {
    if (auto* button = Get<QAbstractButton>(id)) button->setChecked(checked);
}

// Checks the widget kinds in order and returns the first match. Drop-down lists, sliders and other
// kinds give an empty string.
QString InterfaceDialog::ControlText(int id) const {
    QWidget* widget = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return text->toPlainText();
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) return spin->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return {};
}

// Only line edits, plain-text edits, labels and buttons take the text; any other widget, or an
// unknown id, is left unchanged.
void InterfaceDialog::SetControlText(int id, const QString& text) {
    QWidget* widget = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

int InterfaceDialog::SelectedData(int listId) const {
    auto* list = Get<QComboBox>(listId);
    // Returns -1 for an unknown id, a non-list or an empty selection; otherwise the ID stored with
    // the item by ApplyTexts.
    if (!list || list->currentIndex() < 0) return -1;
    return list->currentData().toInt();
}

void InterfaceDialog::SelectData(int listId, int data) {
    auto* list = Get<QComboBox>(listId);
    if (!list || list->count() == 0) return;
    int index = list->findData(data);
    // Data not found in the list selects the first item instead of clearing the selection.
    list->setCurrentIndex(index >= 0 ? index : 0);
}

void InterfaceDialog::keyPressEvent(QKeyEvent* event) {
    // A page inside another dialog leaves Enter and Escape to that dialog.
    if (template_->child && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
                             event->key() == Qt::Key_Enter)) {
        // Ignoring the key lets it pass up to the parent dialog. Otherwise QDialog would close the
        // hidden page on Escape or press the page's own default button on Enter.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InterfaceDialog::paintEvent(QPaintEvent* event) {
    // A page shows what its owner draws behind it.
    if (template_->child) return;
    // The skin's dialog background; without one the window's own.
    if (const Skin* skin = ui_.GetSkin()) {
        // The skin's PropertySheet entry supplies the background; without a skin or that entry,
        // the normal dialog painting runs.
        if (const XmlNode* sheet = skin->Control("PropertySheet")) {
            QPainter painter(this);
            skin->DrawBackground(painter, skin->ReadBackground(*sheet), rect());
            return;
        }
    }
    QDialog::paintEvent(event);
}

} // namespace corvane::ui
