/*
 * Implements the wizard's first page, which chooses the document, the output PDF path and the
 * profile, and which mirrors a preview preference kept by the service. Opening a document runs
 * Open, then ShowDocumentInfo, then RecomputeOutputPath, then SetOutputPath, and that last step
 * also stores the path in the document manager. The preview switch is read and written through
 * dispatch calls on the preferences object, and any failure there hides or leaves the switch. The
 * `filling_` flag stops the profile list from reporting selections while RefreshProfiles rebuilds
 * it, so only a change by the user reaches `wizard_.selectProfile`.
 */
#include "CORVANE/ui/wizard/ConvertSettings.h"

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/OutputNaming.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/ui/dialog/FileDialogs.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "platform/com/Automation.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

namespace corvane::ui {

namespace {

constexpr int kSourceButton = 221, kSourcePath = 220;
constexpr int kOutputButton = 216, kOutputPath = 215;
constexpr int kProfiles = 222;
constexpr int kPreview = 324;
constexpr std::u16string_view kPreviewKey = u"PDFPreview/Value";
constexpr std::string_view kUncMessage = "MainSettings\\Application\\Messages\\MsgUNCPath";

// The file dialog entries of the source document, by host kind.
std::pair<std::string_view, std::string_view> SourceEntries(int hostKind) {
    // Kind 1 selects the "E" entries, kind 2 the "PP" entries, and any other kind the plain ones.
    if (hostKind == 1) return {"IFileFilterE", "IFileDefExtE"};
    if (hostKind == 2) return {"IFileFilterPP", "IFileDefExtPP"};
    return {"IFileFilter", "IFileDefExt"};
}

// A path on a network share: the system's \\server\share form, or its spelling here
// (//server/share).
bool IsNetworkPath(const std::u16string& path) {
    // The slash spelling needs more than two characters: "//srv/share" counts as a network path,
    // while "//" and "/home" do not.
    return converters::IsUncPath(path) || (path.size() > 2 && path[0] == u'/' && path[1] == u'/');
}

} // namespace

CConvertSettings::CConvertSettings(const UiResources& ui, int16_t runType, int hostKind,
                                   converters::DocManager* manager,
                                   converters::ProfileSession& profiles,
                                   converters::ServicePreferences* preferences, Wizard wizard,
                                   QWidget* parent)
    : InterfaceDialog(ui, 101, "MainSettings\\Application\\Dialogs\\ConvertSettings",
                      {{217, "SourceLabel"},
                       {kSourceButton, "SourceButton"},
                       {218, "OutputLabel"},
                       {kOutputButton, "OutputButton"},
                       {219, "ProfileLabel"},
                       {kProfiles, "ProfileLabel"},
                       {kPreview, "PDFPreview"}},
                      parent),
      runType_(runType), hostKind_(hostKind), manager_(manager), profiles_(profiles),
      preferences_(preferences), wizard_(std::move(wizard)) {
    // With the active document, the source is fixed and the output can be changed at once.
    // Otherwise the source button is enabled and the output button stays disabled until Open
    // succeeds.
    const bool activeDocument = runType_ == converters::kRunActiveDocument;
    EnableControl(kSourceButton, !activeDocument);
    EnableControl(kOutputButton, activeDocument);
    if (activeDocument) ShowDocumentInfo();

    // The preview needs a viewer started for the user: without one the switch is hidden.
    bool viewer = false;
    if (preferences_) {
        try {
            // Any exception from either call leaves `viewer` false, so the switch is hidden.
            viewer = com::CallMethod(preferences_->Dispatch(), u"GetInteractiveUser").ToI4() != 0;
            std::u16string preview = com::CallMethod(preferences_->Dispatch(), u"GetBSTRAttribute",
                                                     {com::Variant(kPreviewKey)})
                                         .ToString();
            // A decimal text: non-zero is checked.
            SetChecked(kPreview, DecimalOf(std::string(preview.begin(), preview.end())) != 0);
        } catch (const std::exception&) {
            viewer = false;
        }
    }
    Control(kPreview)->setVisible(viewer);
    connect(Get<QAbstractButton>(kPreview), &QAbstractButton::clicked, this, [this](bool on) {
        if (!preferences_) return;
        try {
            // A click writes "1" or "0" back under the same key the constructor read.
            com::CallMethod(preferences_->Dispatch(), u"AddBSTRAttribute",
                            {com::Variant(kPreviewKey), com::Variant(on ? u"1" : u"0")});
        } catch (const std::exception&) {
            // The switch stays as the user set it for this conversion's display.
        }
    });

    connect(Get<QPushButton>(kSourceButton), &QPushButton::clicked, this,
            [this] { ChooseSource(); });
    connect(Get<QPushButton>(kOutputButton), &QPushButton::clicked, this,
            [this] { ChooseOutput(); });
    connect(Get<QComboBox>(kProfiles), &QComboBox::currentIndexChanged, this, [this](int) {
        // RefreshProfiles clears and refills the list, which fires this signal; the flag stops
        // those rebuild events from selecting a profile.
        if (filling_) return;
        int id = SelectedData(kProfiles);
        if (id >= 0 && wizard_.selectProfile) wizard_.selectProfile(id);
    });
    RefreshProfiles();

    // A conversion started for a file opens it now.
    const std::u16string& source = converters::ConversionContext::Instance().sourcePath;
    // When the conversion was started for a file, that file is opened during construction, which
    // also enables the output button.
    if (!activeDocument && !source.empty()) Open(source);
}

bool CConvertSettings::Open(const std::u16string& path) {
    // On failure nothing changes and the output button keeps its state.
    if (!manager_ || !manager_->OpenDocument(path)) return false;
    hasDocument_ = true;
    ShowDocumentInfo();
    EnableControl(kOutputButton, true);
    if (wizard_.documentOpened) wizard_.documentOpened();
    return true;
}

void CConvertSettings::ShowDocumentInfo() {
    if (!manager_) return;
    com::ComPtr<com::IDispatch> document = manager_->GetDocument();
    if (!document) return;
    // This also marks a document for active-document runs, where Open is never called.
    hasDocument_ = true;
    // Paths are shown as this system spells them.
    SetControlText(kSourcePath, QString::fromStdString(platform::nativePath(
                                    platform::toUtf8(manager_->GetDocumentPath()))));
    RecomputeOutputPath();
}

void CConvertSettings::RecomputeOutputPath() {
    // Without a document there is nothing to derive a name from, so the output field keeps its
    // text.
    if (!manager_ || !hasDocument_) return;
    com::ComPtr<com::IDispatch> document = manager_->GetDocument();
    if (!document) return;
    // The default PDF path comes from the document and is then adjusted by the file-name settings.
    // It is converted through UTF-8 into the system's path spelling.
    std::u16string proposed = converters::AdjustPdfPath(converters::DefaultPdfPath(document.get()),
                                                        converters::FileNameSettings::Instance());
    SetOutputPath(platform::toUtf16(platform::nativePath(platform::toUtf8(proposed))));
}

void CConvertSettings::SetOutputPath(const std::u16string& path) {
    SetControlText(kOutputPath, QString::fromStdU16String(path));
    // The manager is given the text read back from the field, so both always hold the same path.
    if (manager_) manager_->SetOutputPath(ControlText(kOutputPath).toStdU16String());
}

void CConvertSettings::ChooseSource() {
    auto [filterName, extensionName] = SourceEntries(hostKind_);
    XmlNode* filter = Ui().Entry(EntryPath() + "\\" + std::string(filterName));
    XmlNode* extension = Ui().Entry(EntryPath() + "\\" + std::string(extensionName));
    if (!filter || !extension) return;
    QString chosen =
        AskOpenFile(this, ShownText(filter->GetAttribute("Caption")),
                    ShownText(extension->GetAttribute("Caption")), ControlText(kSourcePath));
    // A cancelled dialog, or the same path chosen again, does not reopen the document.
    if (chosen.isEmpty() || chosen == ControlText(kSourcePath)) return;
    Open(chosen.toStdU16String());
}

std::optional<std::u16string> CConvertSettings::AskOutputFile(const std::u16string& path,
                                                              bool refuseUnc) {
    XmlNode* filter = Ui().Entry(EntryPath() + "\\OFileFilter");
    XmlNode* extension = Ui().Entry(EntryPath() + "\\OFileDefExt");
    if (!filter || !extension) return std::nullopt;
    QString chosen =
        AskSaveFile(this, ShownText(filter->GetAttribute("Caption")),
                    ShownText(extension->GetAttribute("Caption")), QString::fromStdU16String(path));
    if (chosen.isEmpty()) return std::nullopt;
    // A network path shows its message and counts as cancelled, so the caller keeps the previous
    // path.
    if (refuseUnc && IsNetworkPath(chosen.toStdU16String())) {
        ShowMessage(this, Ui(), kUncMessage, MB_OK | MB_ICONEXCLAMATION);
        return std::nullopt;
    }
    return chosen.toStdU16String();
}

void CConvertSettings::ChooseOutput() {
    // Network paths are always refused here; a cancel leaves the field and the manager unchanged.
    if (auto chosen = AskOutputFile(ControlText(kOutputPath).toStdU16String(), true))
        SetOutputPath(*chosen);
}

void CConvertSettings::RefreshProfiles() {
    filling_ = true;
    auto* list = Get<QComboBox>(kProfiles);
    list->clear();
    const ProfileStore& store = profiles_.Store();
    for (const auto& profile : store.Root().Children())
        list->addItem(QString::fromStdString(ProfileCaption(*profile, Ui().Texts())),
                      ProfileId(*profile));
    // The current profile is selected only when the store has profiles, so an empty store leaves
    // an empty list.
    if (!store.Root().Children().empty()) SelectData(kProfiles, ProfileId(profiles_.Current()));
    filling_ = false;
}

} // namespace corvane::ui
