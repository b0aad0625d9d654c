/*
 * Edits a profile's PDF export settings: check boxes, drop-down lists and spin boxes write their
 * value into the profile's "PDF" node the moment they change, and four buttons open the
 * sub-dialogs that edit parts of the same node. LoadProfile must be called to set the profile
 * before any control writes anything. It fills the controls with loading_ set, so the change
 * handlers fired by the filling store nothing. UpdateEnabling ties three controls to the check
 * boxes they depend on.
 */
#include "CORVANE/ui/dialogs/ExportSettings.h"

#include "CORVANE/ui/dialogs/ESPropsDialog.h"
#include "CORVANE/ui/dialogs/ESSecDialog.h"
#include "CORVANE/ui/dialogs/ESWatermarkDlg.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "CORVANE/ui/dialogs/ReduceImDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace corvane::ui {

namespace {

// Check boxes and the flags they edit.
struct Flag {
    int id;
    std::string_view key;
};
// The check boxes store 1 or 0 under these keys.
constexpr Flag kFlags[] = {{209, "WatermarksEnabled"},
                           {239, "Images\\ReduceSize"},
                           {328, "FontsEmbed"},
                           {243, "PageThubnails\\Enabled"},
                           {242, "OptimizeForWeb"}};
// Lists and the item ids they store.
constexpr Flag kLists[] = {
    {247, "Images\\Compression"}, {220, "Images\\UseDPI"}, {211, "PDFVersion"}};
// Edits with arrows and the numbers they store.
constexpr Flag kNumbers[] = {{210, "Images\\Quality"}, {212, "PageThubnails\\Size"}};

} // namespace

CExportSettings::CExportSettings(const UiResources& ui, QWidget* parent)
    : InterfaceDialog(
          ui, 210, "MainSettings\\Application\\Dialogs\\ExportSettings",
          {{244, "Props"},           {245, "PropsButton"},     {350, "PDFSec"},
           {237, "PDFSecButton"},    {209, "PDFWatermark"},    {238, "PDFWatermarkButton"},
           {246, "PDFImagesCombo"},  {247, "PDFImagesCombo"},  {252, "DPICombo"},
           {220, "DPICombo"},        {248, "ImageQuality"},    {214, "QualitySpin"},
           {239, "ReduceSize"},      {240, "PDFImagesButton"}, {328, "PDFFontsCh"},
           {243, "PDFThumbnails"},   {249, "ThSizeSpin"},      {215, "ThSizeSpin"},
           {251, "PDFVersionCombo"}, {211, "PDFVersionCombo"}, {242, "Optimize"}},
          parent) {
    for (const Flag& flag : kFlags) {
        connect(Get<QAbstractButton>(flag.id), &QAbstractButton::toggled, this,
                [this, flag](bool on) {
                    // The check does nothing until LoadProfile has set a profile, and skips the
                    // writes that LoadProfile itself triggers; the enabling is updated in every
                    // case.
                    if (!loading_ && profile_) SetKeyInt(*Pdf(), flag.key, on ? 1 : 0);
                    UpdateEnabling();
                });
    }
    for (const Flag& list : kLists) {
        connect(Get<QComboBox>(list.id), &QComboBox::currentIndexChanged, this, [this, list](int) {
            int value = SelectedData(list.id);
            // A list with no selection gives -1, which is not stored.
            if (!loading_ && profile_ && value >= 0) SetKeyInt(*Pdf(), list.key, value);
        });
    }
    for (const Flag& number : kNumbers) {
        connect(Get<QSpinBox>(number.id), &QSpinBox::valueChanged, this, [this, number](int) {
            if (!loading_ && profile_)
                SetKeyInt(*Pdf(), number.key, DecimalOf(ControlText(number.id).toStdString()));
        });
    }
    // Each click builds a new sub-dialog on the current "PDF" node. It is freed when the handler
    // returns, and the result of DoModal is ignored because each sub-dialog writes the node itself
    // on OK.
    auto open = [this](int button, auto makeDialog) {
        connect(Get<QPushButton>(button), &QPushButton::clicked, this, [this, makeDialog] {
            if (!profile_) return;
            auto dialog = makeDialog();
            dialog->DoModal();
        });
    };
    open(245, [this] { return std::make_unique<CESPropsDialog>(Ui(), *Pdf(), this); });
    open(237, [this] { return std::make_unique<CESSecDialog>(Ui(), *Pdf(), this); });
    open(238, [this] { return std::make_unique<CESWatermarkDlg>(Ui(), *Pdf(), this); });
    open(240, [this] { return std::make_unique<CReduceImDialog>(Ui(), *Pdf(), this); });
    UpdateEnabling();
}

XmlNode* CExportSettings::Pdf() const {
    // "PDF" is added to the profile when missing, so asking for it changes the profile.
    return profile_ ? profile_->FindOrAddChild("PDF") : nullptr;
}

void CExportSettings::LoadProfile(XmlNode& profile) {
    profile_ = &profile;
    loading_ = true;
    // Pdf() is never null here, because profile_ was just set.
    const XmlNode& pdf = *Pdf();
    for (const Flag& flag : kFlags)
        SetChecked(flag.id, GetKeyInt(pdf, flag.key) != 0);
    for (const Flag& list : kLists)
        SelectData(list.id, GetKeyInt(pdf, list.key));
    for (const Flag& number : kNumbers)
        Get<QSpinBox>(number.id)->setValue(GetKeyInt(pdf, number.key));
    loading_ = false;
    // Covers the case where no check box changed state while loading, so no toggled handler ran.
    UpdateEnabling();
}

void CExportSettings::UpdateEnabling() {
    // The watermark button goes with its check box, the image reduction button with "ReduceSize",
    // and the thumbnail size with "PDFThumbnails".
    EnableControl(238, IsChecked(209));
    EnableControl(240, IsChecked(239));
    EnableControl(212, IsChecked(243)); // the thumbnail size edit with its arrows and label
}

} // namespace corvane::ui
