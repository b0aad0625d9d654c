/*
 * Edits the output-naming settings held by a FileNameSettings object through three radio pairs and
 * a folder edit. The constructor shows the stored choices. OnOK writes every control back, saves,
 * then runs the caller's callback before closing. The folder edit and its browse button are
 * enabled only while the chosen-folder radio is checked.
 */
#include "CORVANE/ui/dialogs/FDSDialog.h"

#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/ui/dialog/FileDialogs.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "platform/paths/Paths.h"

#include <QAbstractButton>
#include <QPushButton>

namespace corvane::ui {

namespace {

constexpr int kFolder = 210;
constexpr int kBrowse = 208;
// Each radio pair is set from one bool of the settings: true checks the second id of the pair
// (chosen folder, unique name, changed name), false the first.
constexpr int kFolderSame = 212, kFolderChosen = 213;
constexpr int kNameSame = 215, kNameUnique = 252;
constexpr int kOverwrite = 253, kStamp = 254;

} // namespace

CFDSDialog::CFDSDialog(const UiResources& ui, converters::FileNameSettings& settings,
                       std::function<void()> saved, QWidget* parent)
    : InterfaceDialog(ui, 216, "MainSettings\\Application\\Dialogs\\FDSDialog",
                      {{211, "PathDCaption"},
                       {kFolderSame, "PathDRadioSame"},
                       {kFolderChosen, "PathDRadioChoose"},
                       {kBrowse, "PDFBrowse"},
                       {214, "PDFFileNameCaption"},
                       {kNameSame, "PDFFileNameRadioSame"},
                       {kNameUnique, "PDFFileNameRadioUnique"},
                       {255, "PDFFileExistsCaption"},
                       {kOverwrite, "PDFFileRadioOverwrite"},
                       {kStamp, "PDFFileRadioChange"},
                       {IDOK, "CaptionOK"},
                       {IDCANCEL, "CaptionCancel"}},
                      parent),
      settings_(settings), saved_(std::move(saved)) {
    SetChecked(settings_.PathForPdf() ? kFolderChosen : kFolderSame, true);
    SetChecked(settings_.PdfFileName() ? kNameUnique : kNameSame, true);
    SetChecked(settings_.PdfExists() ? kStamp : kOverwrite, true);
    SetControlText(kFolder, QString::fromStdString(settings_.PdfDirectoryText()));
    // Only the chosen-folder radio is watched, since its checked state alone decides what is
    // enabled.
    connect(Get<QAbstractButton>(kFolderChosen), &QAbstractButton::toggled, this,
            [this] { UpdateEnabling(); });
    connect(Get<QPushButton>(kBrowse), &QPushButton::clicked, this, [this] { Browse(); });
    UpdateEnabling();
}

void CFDSDialog::UpdateEnabling() {
    EnableControl(kFolder, IsChecked(kFolderChosen));
    EnableControl(kBrowse, IsChecked(kFolderChosen));
}

void CFDSDialog::Browse() {
    // The typed folder goes through nativePath before it becomes the browse dialog's starting
    // folder; a cancelled browse returns an empty string and leaves the edit as it was.
    QString folder =
        QString::fromStdString(platform::nativePath(ControlText(kFolder).toStdString()));
    QString chosen = AskFolder(this, Ui().Caption(EntryPath() + "\\PDFBrowseTitle"), folder);
    if (!chosen.isEmpty()) SetControlText(kFolder, chosen);
}

void CFDSDialog::OnOK() {
    // The folder text is stored even when the document's own folder is chosen, so a typed folder
    // survives switching back and forth.
    settings_.SetPathForPdf(IsChecked(kFolderChosen));
    settings_.SetPdfFileName(IsChecked(kNameUnique));
    settings_.SetPdfExists(IsChecked(kStamp));
    settings_.SetPdfDirectory(ControlText(kFolder).toStdString());
    try {
        settings_.Save();
    } catch (const std::exception& e) {
        // The settings stay in force for this process; the user learns they were not kept.
        ShowMessageBox(this, QString::fromStdString(e.what()), Ui().Text(kMessageCaptionPath),
                       MB_OK | MB_ICONEXCLAMATION);
    }
    // The callback runs whether or not Save threw, because the new settings are in force for this
    // process either way.
    if (saved_) saved_();
    EndDialog(IDOK);
}

} // namespace corvane::ui
