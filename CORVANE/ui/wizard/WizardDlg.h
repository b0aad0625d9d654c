#pragma once
// CWizardDlg, the dialog every conversion shows: the explorer bar at the left, one of three pages
// at the right under a caption with the page's title (page 0 the document, the PDF file and the
// profile; page 1 the host's import settings; page 2 the PDF settings), and Prev, Next, Convert
// and Cancel below. The explorer bar's commands switch pages, save the settings into a profile,
// manage profiles, set the file names, open the help, and close the wizard. Convert prepares the
// run and runs it in the progress dialog; the wizard closes with OK when that dialog did.
// Ctrl+Page Down and Ctrl+Page Up move to the next and previous page.

#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "CORVANE/ui/skin/SkinPainter.h"

#include <array>
#include <memory>

namespace corvane::converters {
class ProfileSession;
class ServicePreferences;
} // namespace corvane::converters

namespace corvane::ui {

class CConvertSettings;
class CImportSettings;
class CExportSettings;
class CSlideBarCtrlEx;

class CWizardDlg : public InterfaceDialog {
public:
    // The explorer bar's group that lists the pages.
    static constexpr int kPagesGroup = 81;

    CWizardDlg(const UiResources& ui, int16_t runType, converters::ProfileSession& profiles,
               QWidget* parent = nullptr);
    ~CWizardDlg() override;

    // Shows page `n` (0 to 2; other values are ignored).
    void ShowPage(int n);
    int CurrentPage() const { return current_; }
    InterfaceDialog* Page(int n) const;
    CConvertSettings* ConvertPage() const { return convertPage_; }
    CSlideBarCtrlEx* ExplorerBar() const { return bar_; }
    // Runs an explorer-bar command as the bar sends it; false for a name the wizard does not
    // know.
    bool OnExplorerCommand(const QString& command, const QString& param);
    // Forwards a profile to all pages: the working copy of the profile `id`.
    void SelectProfile(int id);
    // Where the caption, the pages and the buttons' zone are.
    QRect CaptionZone() const;
    QRect PagesRect() const { return pagesRect_; }
    QRect NavigateZone() const;
    int TitleHeight() const { return titleHeight_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreatePages();
    void SetTabOrder();
    void SaveSettings();
    void RunProfileManager();
    void RunFileNameDialog();
    void OpenHelp();
    void StartLiveUpdate();
    void OnConvert();
    void RepaintWizard();
    converters::ServicePreferences* Preferences();

    int16_t runType_;
    int hostKind_ = 0;
    converters::ProfileSession& profiles_;
    std::unique_ptr<converters::ServicePreferences> preferences_;
    bool preferencesTried_ = false;
    CSlideBarCtrlEx* bar_ = nullptr;
    CConvertSettings* convertPage_ = nullptr;
    CImportSettings* importPage_ = nullptr;
    CExportSettings* exportPage_ = nullptr;
    std::array<InterfaceDialog*, 3> pages_{};
    int current_ = 0;
    int importTemplate_ = 209;
    SkinPainter captionPainter_, drawPainter_, navigatePainter_;
    int titleHeight_ = 0, navigateHeight_ = 0, drawZoneWidth_ = 0;
    QRect pagesRect_;
    QString title_;
    QWidget* previousMainWindow_ = nullptr;
};

} // namespace corvane::ui
