/*
 * Edits a profile's watermark: either a text with placeholders, a font and a colour, or a picture
 * file, plus transparency, rotation, alignment and the pages it applies to. The constructor loads
 * every value from the "Watermark" node (adding it when missing) into the controls and members,
 * creates the preview, and connects each control to Changed, which repaints the colour swatch and
 * the preview. CurrentLook gathers the shown state for the preview, and OnOK writes it back, the
 * font and colour only when the user picked them.
 */
#include "CORVANE/ui/dialogs/ESWatermarkDlg.h"

#include "CORVANE/ui/dialog/FileDialogs.h"
#include "CORVANE/ui/dialogs/CustomColorDialog.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "CORVANE/ui/dialogs/WatermarkPreview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace corvane::ui {

namespace {

constexpr int kTextRadio = 304;
constexpr int kPictureRadio = 308;
constexpr int kTextEdit = 309;
constexpr int kPictureEdit = 320;
constexpr int kSwatch = 316;
constexpr int kPreview = 327;
constexpr int kApplyList = 297;

// Placeholder buttons and the names of their entries.
struct Placeholder {
    int id;
    std::string_view name;
};
// Buttons 3 to 7 each insert the text of the entry with the same name under
// "MainSettings\WMPlaceHolders".
constexpr Placeholder kPlaceholders[] = {
    {3, "WMTitle"}, {4, "WMUser"}, {5, "WMDate"}, {6, "WMTime"}, {7, "WMPages"}};

std::string ColorText(const QColor& color) {
    // Eight bytes hold "#", six hex digits and the terminator; QColor(255, 128, 0) gives
    // "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red(), color.green(), color.blue());
    return text;
}

std::vector<ControlName> Names() {
    std::vector<ControlName> names = {
        {kTextRadio, "TextWM"}, {kPictureRadio, "ImageWM"}, {9, "WMFont"},
        {314, "WMColorBut"},    {323, "WMPictBut"},         {307, "Transparency"},
        {306, "Transparency"},  {301, "Rotation"},          {302, "Rotation"},
        {317, "HAlignment"},    {303, "HAlignment"},        {318, "VAlignment"},
        {305, "VAlignment"},    {296, "ApplyPages"},        {kApplyList, "ApplyPages"},
        {IDOK, "CaptionOK"},    {IDCANCEL, "CaptionCancel"}};
    for (const auto& p : kPlaceholders)
        names.push_back({p.id, p.name});
    return names;
}

} // namespace

CESWatermarkDlg::CESWatermarkDlg(const UiResources& ui, XmlNode& pdf, QWidget* parent)
    : InterfaceDialog(ui, 225, "MainSettings\\Application\\Dialogs\\WatermarkDialog", Names(),
                      parent),
      pdf_(pdf), transparency_(*this, 306, 310), rotation_(*this, 302, 311),
      horizontal_(*this, 303, 312), vertical_(*this, 305, 313) {
    // Opening the dialog adds an empty "Watermark" child when the profile has none, even if it is
    // then cancelled.
    const XmlNode& watermark = *pdf_.FindOrAddChild("Watermark");
    // Any non-zero "Type" means a picture watermark; OnOK stores 1 for it.
    const bool picture = GetKeyInt(watermark, "Type") != 0;
    SetChecked(picture ? kPictureRadio : kTextRadio, true);
    SetControlText(kTextEdit, QString::fromStdString(GetKey(watermark, "Text")));
    SetControlText(kPictureEdit, QString::fromStdString(GetKey(watermark, "PictPath")));
    transparency_.SetValue(GetKeyReal(watermark, "Transparency"));
    rotation_.SetValue(GetKeyReal(watermark, "Rotation"));
    horizontal_.SetValue(GetKeyReal(watermark, "HorAlignment"));
    vertical_.SetValue(GetKeyReal(watermark, "VertAlignment"));
    SelectData(kApplyList, GetKeyInt(watermark, "ApplyType"));

    // The stored font as the preview shows it: "Arial" and 10 points when not set.
    std::string face = GetKey(watermark, "Font\\Name");
    font_ = QFont(QString::fromStdString(face.empty() ? "Arial" : face));
    int size = GetKeyInt(watermark, "Font\\Size");
    font_.setPointSize(size > 0 ? size : 10);
    // The stored weight is clamped to 100..900, so 50 shows as 100 and 1000 as 900.
    font_.setWeight(
        static_cast<QFont::Weight>(std::clamp(GetKeyInt(watermark, "Font\\Weight"), 100, 900)));
    // A weight of 0 (not set) shows as normal rather than the clamped 100.
    if (GetKeyInt(watermark, "Font\\Weight") == 0) font_.setWeight(QFont::Normal);
    // Bit 1 of "Font\Flags" is italic; OnOK stores 1 or 0 for it.
    font_.setItalic((GetKeyInt(watermark, "Font\\Flags") & 1) != 0);
    uint32_t bgr = watermark.FindChild("Font")
                       ? watermark.FindChild("Font")->GetAttributeColor("Color", 0)
                       : 0;
    // The colour is read as blue-green-red: 0x0000FF is pure red and 0xFF0000 pure blue.
    color_ = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);

    // The preview widget is a child of the template's preview control, so Qt destroys it with the
    // dialog.
    preview_ = new WatermarkPreview(*this, Control(kPreview));
    // The preview filters the swatch's events, so it sees each repaint of the swatch that Changed
    // asks for.
    Control(kSwatch)->installEventFilter(preview_);

    for (const auto& p : kPlaceholders)
        connect(Get<QPushButton>(p.id), &QPushButton::clicked, this,
                [this, id = p.id] { InsertPlaceholder(id); });
    connect(Get<QPushButton>(9), &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(Get<QPushButton>(314), &QPushButton::clicked, this, [this] { ChooseColour(); });
    connect(Get<QPushButton>(323), &QPushButton::clicked, this, [this] { ChoosePicture(); });
    // Either radio button's toggle switches the text and picture controls on or off and redraws
    // the preview.
    for (int radio : {kTextRadio, kPictureRadio})
        connect(Get<QAbstractButton>(radio), &QAbstractButton::toggled, this, [this] {
            UpdateEnabling();
            Changed();
        });
    for (int edit : {kTextEdit, kPictureEdit})
        connect(Get<QLineEdit>(edit), &QLineEdit::textChanged, this, [this] { Changed(); });
    for (int slider : {306, 302, 303, 305})
        connect(Get<QSlider>(slider), &QSlider::valueChanged, this, [this] { Changed(); });
    // Sets the first enabling after the stored type has ticked a radio button.
    UpdateEnabling();
}

CESWatermarkDlg::~CESWatermarkDlg() = default;

CESWatermarkDlg::Look CESWatermarkDlg::CurrentLook() const {
    Look look;
    look.text = IsChecked(kTextRadio);
    look.caption = ControlText(kTextEdit);
    look.picturePath = ControlText(kPictureEdit);
    look.font = font_;
    look.color = color_;
    look.transparency = transparency_.Value();
    look.rotation = rotation_.Value();
    look.horizontal = horizontal_.Value();
    look.vertical = vertical_.Value();
    return look;
}

QString CESWatermarkDlg::PlaceholderOf(int buttonId) const {
    for (const auto& p : kPlaceholders)
        if (p.id == buttonId)
            return Ui().Caption("MainSettings\\WMPlaceHolders\\" + std::string(p.name));
    return {};
}

void CESWatermarkDlg::InsertPlaceholder(int buttonId) {
    auto* edit = Get<QLineEdit>(kTextEdit);
    // The placeholder replaces the selection (or goes in at the cursor).
    const QString text = edit->text();
    // Without a selection, start and end are both the cursor position, so nothing is removed.
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int end =
        edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
    const QString token = PlaceholderOf(buttonId);
    // With the text "Page " and the cursor at 5, a three-character placeholder gives "Page "
    // followed by it, and the cursor goes to 8, after the inserted text.
    edit->setText(text.left(start) + token + text.mid(end));
    edit->setCursorPosition(start + static_cast<int>(token.size()));
    // Focus goes back to the edit so typing goes on at the new cursor.
    edit->setFocus();
}

void CESWatermarkDlg::ChooseFont() {
    QFontDialog dialog(font_, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog, true);
    // Cancelling keeps both the current font and fontChosen_, so OnOK leaves the stored font
    // alone.
    if (dialog.exec() != QDialog::Accepted) return;
    font_ = dialog.selectedFont();
    fontChosen_ = true;
    Changed();
}

void CESWatermarkDlg::ChooseColour() {
    CCustomColorDialog dialog(color_, this);
    // As with the font, cancelling leaves the colour unchanged and not marked as chosen.
    if (dialog.exec() != QDialog::Accepted) return;
    color_ = dialog.selectedColor();
    colourChosen_ = true;
    Changed();
}

void CESWatermarkDlg::ChoosePicture() {
    QString chosen =
        AskOpenFile(this, Ui().Caption(EntryPath() + "\\PictFileFilter"),
                    Ui().Caption(EntryPath() + "\\PictFileDefExt"), ControlText(kPictureEdit));
    // An empty result (the file dialog cancelled) keeps the current path.
    if (!chosen.isEmpty()) SetControlText(kPictureEdit, chosen);
}

void CESWatermarkDlg::UpdateEnabling() {
    const bool text = IsChecked(kTextRadio);
    // In text mode the text edit, the placeholder buttons 3 to 7, the font button 9, the colour
    // button 314 and the swatch are enabled; the sliders and the page list stay enabled in both
    // modes.
    for (int id : {kTextEdit, 3, 4, 5, 6, 7, 9, 314, kSwatch})
        EnableControl(id, text);
    for (int id : {kPictureEdit, 323})
        EnableControl(id, !text);
}

void CESWatermarkDlg::Changed() {
    Control(kSwatch)->update();
    // This guards the case where no preview exists yet.
    if (preview_) preview_->update();
}

void CESWatermarkDlg::OnOK() {
    XmlNode& watermark = *pdf_.FindOrAddChild("Watermark");
    SetKeyInt(watermark, "Type", IsChecked(kTextRadio) ? 0 : 1);
    SetKey(watermark, "Text", ControlText(kTextEdit).toStdString());
    SetKey(watermark, "PictPath", ControlText(kPictureEdit).toStdString());
    SetKeyReal(watermark, "Transparency", transparency_.Value());
    SetKeyReal(watermark, "Rotation", rotation_.Value());
    SetKeyReal(watermark, "HorAlignment", horizontal_.Value());
    SetKeyReal(watermark, "VertAlignment", vertical_.Value());
    int apply = SelectedData(kApplyList);
    // With nothing selected in the list, the stored "ApplyType" is kept.
    if (apply >= 0) SetKeyInt(watermark, "ApplyType", apply);
    if (fontChosen_) {
        SetKey(watermark, "Font\\Name", font_.family().toStdString());
        // A font sized in pixels has a point size of -1, so 10 points is stored instead.
        SetKeyInt(watermark, "Font\\Size", font_.pointSize() > 0 ? font_.pointSize() : 10);
        SetKeyInt(watermark, "Font\\Weight", font_.weight());
        SetKeyInt(watermark, "Font\\Flags", font_.italic() ? 1 : 0);
    }
    // The colour is written as "#RRGGBB" text under the "Font\Color" key.
    if (colourChosen_) SetKey(watermark, "Font\\Color", ColorText(color_));
    // The placeholder texts go with the watermark, replacing an earlier copy.
    if (XmlNode* placeholders = Ui().Entry("MainSettings\\WMPlaceHolders")) {
        // Every old copy is removed first, so the watermark ends with exactly one.
        while (XmlNode* old = watermark.FindChild("WMPlaceHolders"))
            watermark.RemoveChild(old);
        watermark.AddChild(CopyXmlTree(*placeholders));
    }
    EndDialog(IDOK);
}

} // namespace corvane::ui
