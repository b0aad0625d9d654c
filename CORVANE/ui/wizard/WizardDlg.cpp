/*
 * Builds and drives the conversion wizard. The constructor reads layout metrics from the skin,
 * lays the explorer bar over one frame control and the three pages inside another, loads the
 * current profile into the pages, and wires Prev, Next and Convert. Every page switch goes through
 * ShowPage, whether it comes from the buttons, the explorer bar's command events or Ctrl+Page
 * keys, and ShowPage keeps the bar's page items checked to match. The shared ProfileSession
 * supplies the working profile: SelectProfile pushes it into the pages, and the save,
 * profile-manager and destructor paths write it back. While it exists the wizard is the
 * application's main window, and the destructor restores the previous one.
 */
#include "CORVANE/ui/wizard/WizardDlg.h"

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/MetaImporter.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/converters/RunObjects.h"
#include "CORVANE/converters/ServiceClient.h"
#include "CORVANE/ui/controls/SlideBarCtrlEx.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "CORVANE/ui/dialogs/ExportSettings.h"
#include "CORVANE/ui/dialogs/FDSDialog.h"
#include "CORVANE/ui/dialogs/ImportSettings.h"
#include "CORVANE/ui/dialogs/ProfManagerDialog.h"
#include "CORVANE/ui/dialogs/ProgressDialog.h"
#include "CORVANE/ui/wizard/ConvertSettings.h"
#include "platform/com/Automation.h"
#include "platform/debug/DebugOutput.h"
#include "platform/paths/Paths.h"
#include "platform/shell/SessionLaunch.h"
#include "platform/shell/ShellOpen.h"
#include "platform/text/Utf16.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace corvane::ui {

namespace {

// Ids of the frame controls in the dialog template; only their geometry is read, and the bar and
// the pages are placed over them.
constexpr int kBarFrame = 201, kPagesFrame = 207;
// Ids of the navigation buttons; the base-class constructor maps the same ids to caption keys, and
// the constructor connects their clicks.
constexpr int kPrev = 204, kNext = 205, kConvert = 202;
constexpr std::string_view kEntry = "MainSettings\\Application";
constexpr std::string_view kMessages = "MainSettings\\Application\\Messages\\";

// Layout metrics when the skin gives none (pixels).
constexpr int kDefaultTitleHeight = 44;
constexpr int kDefaultNavigateHeight = 36;
// Right margin taken off the pages' frame, so the pages stop short of the right edge of the draw
// zone.
constexpr int kDefaultDrawZoneWidth = 8;

// The window title: the application caption, read once per process and kept.
QString ApplicationCaption(const UiResources& ui) {
    // A function-local static: the caption from the first UiResources passed in is kept, and later
    // calls with other resources still return it.
    static const QString caption = ui.Caption(kEntry);
    return caption;
}

// Appends a message name to the messages prefix, so "MsgSaveNew" becomes
// MainSettings\Application\Messages\MsgSaveNew.
std::string Message(std::string_view name) {
    return std::string(kMessages) + std::string(name);
}

} // namespace

// Only a reference to profiles is kept, and the destructor saves through it, so the session must
// outlive the dialog.
CWizardDlg::CWizardDlg(const UiResources& ui, int16_t runType, converters::ProfileSession& profiles,
                       QWidget* parent)
    : InterfaceDialog(
          ui, 201, std::string(kEntry),
          {{kPrev, "Prev"}, {kNext, "Next"}, {kConvert, "Convert"}, {IDCANCEL, "CaptionCancel"}},
          parent),
      runType_(runType), profiles_(profiles) {
    // The host kind is read once from the global conversion context; the convert and import pages
    // are built for it.
    hostKind_ = static_cast<int>(converters::ConversionContext::Instance().hostKind);
    // The previous main window is kept so the destructor can put it back.
    previousMainWindow_ = ApplicationMainWindow();
    SetApplicationMainWindow(this);

    // The layout metrics of the skin.
    const Skin* skin = ui.GetSkin();
    // Each metric falls back to its default when there is no skin or the skin lacks the key.
    titleHeight_ =
        skin ? skin->ControlInt("", "TitleHeigth", kDefaultTitleHeight) : kDefaultTitleHeight;
    navigateHeight_ = skin ? skin->ControlInt("", "NavigateHeigth", kDefaultNavigateHeight)
                           : kDefaultNavigateHeight;
    drawZoneWidth_ =
        skin ? skin->ControlInt("", "DrawZoneWidth", kDefaultDrawZoneWidth) : kDefaultDrawZoneWidth;

    // The explorer bar in the place of its frame.
    bar_ = new CSlideBarCtrlEx(skin, this);
    // The bar is created and laid out in the frame control's rectangle as it is at construction.
    const QRect barFrame = Control(kBarFrame)->geometry();
    bar_->Create(barFrame, ui.Entry("MainSettings/Application/ExplorerBar"),
                 skin ? skin->Control("ExplorerBar") : nullptr);
    bar_->RecalcLayout(barFrame);
    bar_->show();

    captionPainter_ = SkinPainter(skin, "MainDialogCaption");
    drawPainter_ = SkinPainter(skin, "DrawZone");
    navigatePainter_ = SkinPainter(skin, "NavigateZone");

    // Convert starts enabled only for the active-document run type; otherwise the convert page
    // enables it through the documentOpened callback once a document is opened.
    EnableControl(kConvert, runType_ == converters::kRunActiveDocument);
    // An empty caption leaves the title the base dialog set.
    if (!ApplicationCaption(ui).isEmpty()) setWindowTitle(ApplicationCaption(ui));

    // The pages' frame less the caption, the buttons' zone and the right margin.
    pagesRect_ = Control(kPagesFrame)
                     ->geometry()
                     .adjusted(0, titleHeight_, -drawZoneWidth_, -navigateHeight_);
    // The order matters: the pages must exist before SelectProfile loads the profile into them and
    // before SetTabOrder walks their controls. ShowPage(0) then shows the first page and checks
    // its bar item.
    CreatePages();
    SelectProfile(ProfileId(profiles_.Current()));
    SetTabOrder();
    ShowPage(0);

    // The range checks keep Prev and Next inside pages 0 to 2. The bar is repainted so its checked
    // item follows the page.
    connect(Get<QPushButton>(kPrev), &QPushButton::clicked, this, [this] {
        if (current_ > 0) ShowPage(current_ - 1);
        bar_->update();
    });
    connect(Get<QPushButton>(kNext), &QPushButton::clicked, this, [this] {
        if (current_ < 2) ShowPage(current_ + 1);
        bar_->update();
    });
    connect(Get<QPushButton>(kConvert), &QPushButton::clicked, this, [this] { OnConvert(); });
}

CWizardDlg::~CWizardDlg() {
    // Changes made with the profile dialogs survive even when nothing was converted.
    try {
        // A failed save is only logged, so the destructor does not throw and the main window is
        // still restored below.
        profiles_.Save();
    } catch (const std::exception& e) {
        platform::outputDebugString(std::string("CWizardDlg: profiles not saved: ") + e.what());
    }
    SetApplicationMainWindow(previousMainWindow_);
}

// The callbacks let the convert page reach back into the wizard. Opening a document enables
// Convert. Choosing a profile selects it in every page and saves the session at once, and a failed
// save is logged.
void CWizardDlg::CreatePages() {
    converters::DocManager* manager = converters::RunObjects::Instance().DocumentManager();
    CConvertSettings::Wizard callbacks;
    callbacks.documentOpened = [this] { EnableControl(kConvert, true); };
    callbacks.selectProfile = [this](int id) {
        SelectProfile(id);
        try {
            profiles_.Save();
        } catch (const std::exception& e) {
            platform::outputDebugString(std::string("CWizardDlg: profiles not saved: ") + e.what());
        }
    };
    // Preferences() is first tried here, so the convert page gets either the service preferences
    // object or null if creating it threw.
    convertPage_ = new CConvertSettings(Ui(), runType_, hostKind_, manager, profiles_,
                                        Preferences(), std::move(callbacks), this);
    importTemplate_ = ImportSettingsTemplate(hostKind_);
    // The import page comes from a factory for the host kind. release() leaves it owned as a child
    // of the wizard, like the other pages created with this as parent.
    importPage_ = MakeImportSettingsPage(hostKind_, Ui(), this).release();
    exportPage_ = new CExportSettings(Ui(), this);
    pages_ = {convertPage_, importPage_, exportPage_};
    // Every page gets the same fixed size and position, the pages' rectangle, and starts hidden;
    // ShowPage shows one at a time.
    for (InterfaceDialog* page : pages_) {
        page->setFixedSize(pagesRect_.size());
        page->move(pagesRect_.topLeft());
        page->hide();
    }
}

void CWizardDlg::SetTabOrder() {
    // The bar, the pages' controls, then the buttons; hidden pages are passed over.
    std::vector<QWidget*> order{bar_};
    // A control joins the chain only if it exists, accepts Tab focus and is not listed yet, so
    // each widget holds one place in the chain.
    for (InterfaceDialog* page : pages_)
        for (const ControlTemplate& control : page->Template().controls)
            if (QWidget* widget = page->Control(control.id);
                widget && widget->focusPolicy() & Qt::TabFocus)
                if (std::find(order.begin(), order.end(), widget) == order.end())
                    order.push_back(widget);
    for (int id : {kPrev, kNext, kConvert, static_cast<int>(IDCANCEL)})
        order.push_back(Control(id));
    // Linking consecutive pairs builds one chain. For {bar, a, b, Prev} the calls are (bar, a),
    // (a, b) and (b, Prev).
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// An index outside 0 to 2 gives nullptr instead of reading past the three pages.
InterfaceDialog* CWizardDlg::Page(int n) const {
    return n >= 0 && n < 3 ? pages_[n] : nullptr;
}

void CWizardDlg::ShowPage(int n) {
    // An index outside 0 to 2 is rejected before current_ changes. The old page is hidden before
    // the new one is shown, so a single page is visible at a time.
    if (n < 0 || n > 2) return;
    pages_[current_]->hide();
    current_ = n;
    // The page's window title becomes the caption text that paintEvent draws, which is why
    // update() ends this method.
    title_ = pages_[n]->windowTitle();
    // When the bar has the pages group, item i is checked only when i equals n. For n = 1, items 0
    // and 2 are unchecked and item 1 is checked. A missing group is skipped.
    const int group = bar_->GroupIndex(kPagesGroup);
    if (group >= 0) {
        const int items = static_cast<int>(bar_->Description().groups[group].items.size());
        for (int i = 0; i < items; ++i)
            bar_->SetItemChecked(kPagesGroup, i, i == n);
    }
    // Prev is disabled on page 0 and Next on page 2.
    EnableControl(kPrev, n > 0);
    EnableControl(kNext, n < 2);
    pages_[n]->show();
    update();
}

void CWizardDlg::SelectProfile(int id) {
    // The session selects id first, so Current() then returns that profile's working copy. The
    // import and export pages load it, and the convert page only refreshes its profile list.
    profiles_.Select(id);
    XmlNode& working = profiles_.Current();
    importPage_->LoadProfile(working);
    exportPage_->LoadProfile(working);
    convertPage_->RefreshProfiles();
}

bool CWizardDlg::event(QEvent* e) {
    // Explorer-bar commands arrive as a custom event type. A command the wizard does not handle
    // falls through to the base handler.
    if (e->type() == ExplorerBarCommandEvent::kType) {
        auto* command = static_cast<ExplorerBarCommandEvent*>(e);
        if (OnExplorerCommand(command->Command(), command->Param())) return true;
    }
    return InterfaceDialog::event(e);
}

bool CWizardDlg::OnExplorerCommand(const QString& command, const QString& param) {
    // Exit is queued, so close() runs after the bar's event has returned rather than while it is
    // being delivered. Browse opens param, as a native path, with the shell.
    if (command == "ConvertSettings")
        ShowPage(0);
    else if (command == "ImportSettings")
        ShowPage(1);
    else if (command == "ExportSettings")
        ShowPage(2);
    else if (command == "Exit")
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    else if (command == "Help")
        OpenHelp();
    else if (command == "Browse")
        platform::shellOpen(platform::nativePath(param.toStdString()));
    else if (command == "SaveSettings")
        SaveSettings();
    else if (command == "ProfileManager")
        RunProfileManager();
    else if (command == "FileAndDirectoryName")
        RunFileNameDialog();
    else if (command == "LiveUpdate")
        StartLiveUpdate();
    else
        return false;
    // Every recognised command reports true, even when its action did nothing.
    return true;
}

// There are three outcomes. An unchanged session only shows a notice. A working profile with no
// stored counterpart, or a built-in one, is saved as a new copy under a name the user picks.
// Otherwise the stored profile is overwritten after confirmation.
void CWizardDlg::SaveSettings() {
    const QString title = Ui().Text(kMessageCaptionPath);
    if (!profiles_.IsChanged()) {
        ShowMessageBox(this, Ui().Text(Message("MsgNothingToSave")), title,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    ProfileStore& store = profiles_.Store();
    XmlNode& working = profiles_.Current();
    const XmlNode* stored = store.Find(ProfileId(working));
    const QString name = QString::fromStdString(ProfileCaption(working, Ui().Texts()));
    try {
        if (!stored || IsBuiltInProfile(*stored)) {
            QString question = Ui().Text(Message("MsgSaveNew"));
            // A fixed question is used when the message text is empty.
            if (question.isEmpty()) question = QStringLiteral("Create new ?");
            if (ShowMessageBox(this, question, title, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                return;
            // The check returns true when the candidate equals the caption of any stored profile.
            // An empty result from the prompt ends the method without saving.
            auto chosen =
                AskProfileName(Ui(), this, name, [&store, this](const QString& candidate) {
                    for (const auto& profile : store.Root().Children())
                        if (QString::fromStdString(ProfileCaption(*profile, Ui().Texts())) ==
                            candidate)
                            return true;
                    return false;
                });
            if (!chosen) return;
            // The copy gets the chosen caption, becomes the store's active profile and is selected
            // into every page, so the wizard goes on with the new profile.
            XmlNode& copy = store.Copy(working);
            copy.SetAttribute("Caption", chosen->toStdString());
            const int id = ProfileId(copy);
            store.SetActive(id);
            SelectProfile(id);
            convertPage_->update();
            profiles_.Save();
            return;
        }
        QString question = Ui().Text(Message("MsgSaveExist"));
        // The first %s in the message is replaced by the profile's name, so "Save %s?" with the
        // name Default gives "Save Default?". An empty message shows the name alone.
        question = question.isEmpty() ? name : question.replace(question.indexOf("%s"), 2, name);
        if (ShowMessageBox(this, question, title, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
        // StoreCurrent writes the working copy into the store before Save writes the session out.
        profiles_.StoreCurrent();
        profiles_.Save();
    } catch (const std::exception& e) {
        // Any exception from the store or the save is shown to the user with a stop icon.
        ShowMessageBox(this, QString::fromStdString(e.what()), title, MB_OK | MB_ICONSTOP);
    }
}

void CWizardDlg::RunProfileManager() {
    ProfileStore& store = profiles_.Store();
    const int currentId = ProfileId(profiles_.Current());
    CProfManagerDialog dialog(Ui(), store, currentId, this);
    dialog.DoModal();
    // Nothing is reloaded unless the manager dialog reports a change.
    if (!dialog.Changed()) return;
    const XmlNode* stored = store.Find(currentId);
    // The working copy is kept only when its profile still exists and is still the store's active
    // one.
    if (stored && ProfileId(store.Active()) == currentId) {
        // Still the same profile: a rename reaches the working copy, its edits stay.
        XmlNode& working = profiles_.Current();
        if (stored->GetAttribute("Caption") != working.GetAttribute("Caption"))
            working.SetAttribute("Caption", stored->GetAttribute("Caption"));
        convertPage_->RefreshProfiles();
    } else {
        // The current profile went away: the store's current one takes its place.
        SelectProfile(ProfileId(store.Active()));
    }
    // The convert page is repainted in both branches so it shows the current profile.
    convertPage_->update();
}

void CWizardDlg::RunFileNameDialog() {
    // The callback lets the file-name dialog have the convert page recompute its output path.
    CFDSDialog dialog(
        Ui(), converters::FileNameSettings::Instance(),
        [this] { convertPage_->RecomputeOutputPath(); }, this);
    dialog.DoModal();
}

converters::ServicePreferences* CWizardDlg::Preferences() {
    // Creation is tried at most once. A throwing constructor leaves preferences_ null and is
    // logged, and every later call returns null without trying again.
    if (!preferencesTried_) {
        preferencesTried_ = true;
        try {
            preferences_ = std::make_unique<converters::ServicePreferences>();
        } catch (const std::exception& e) {
            platform::outputDebugString(std::string("CWizardDlg: no preferences manager: ") +
                                        e.what());
        }
    }
    return preferences_.get();
}

void CWizardDlg::OpenHelp() {
    // Any failure leaves nothing shown.
    try {
        // Help needs the preferences object. Its GetHelpPath method is called over automation, and
        // an empty path opens nothing.
        if (converters::ServicePreferences* preferences = Preferences()) {
            std::u16string help =
                com::CallMethod(preferences->Dispatch(), u"GetHelpPath").ToString();
            if (!help.empty()) platform::shellOpen(platform::nativePath(platform::toUtf8(help)));
        }
    } catch (const std::exception&) {
    }
}

void CWizardDlg::StartLiveUpdate() {
    // The updater is the module folder's program given the data folder's script; nothing is
    // started when no program is configured, and a failure is not reported.
    try {
        converters::ServicePreferences* preferences = Preferences();
        if (!preferences) return;
        // Reads a string attribute by key through the preferences' automation interface and
        // converts it to UTF-8.
        auto value = [&](std::u16string_view key) {
            return platform::toUtf8(
                com::CallMethod(preferences->Dispatch(), u"GetBSTRAttribute", {com::Variant(key)})
                    .ToString());
        };
        const std::string program = value(u"LiveUpdate/Program");
        if (program.empty()) return;
        const std::string module = platform::toUtf8(preferences->GetModulePath());
        const std::string script = value(u"LiveUpdate/ScriptPath");
        std::vector<std::string> argv{platform::nativePath(module + program)};
        if (!script.empty())
            argv.push_back(
                platform::nativePath(platform::toUtf8(preferences->GetDataPath()) + script));
        platform::launchInUserSession(argv, platform::nativePath(module));
    } catch (const std::exception&) {
    }
}

void CWizardDlg::RepaintWizard() {
    // repaint() draws at once rather than scheduling an update; the progress dialog calls this
    // through its repaintWizard callback.
    repaint();
}

void CWizardDlg::OnConvert() {
    // No importer means there is nothing to run, so the wizard closes with OK at once. A false
    // Prepare keeps the wizard open with no message, and an exception is shown with a stop icon.
    converters::MetaImporter* importer = nullptr;
    try {
        importer = converters::RunObjects::Instance().Importer();
        if (!importer) {
            EndDialog(IDOK);
            return;
        }
        if (!importer->Prepare()) return;
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromStdString(e.what()), Ui().Text(kMessageCaptionPath),
                       MB_OK | MB_ICONSTOP);
        return;
    }
    // The progress dialog calls this with its sink. A non-empty run error becomes an exception
    // even when the import returned true.
    auto run = [importer](converters::ProgressSink& sink) {
        bool completed = importer->ImportMetaInformation(&sink);
        // A run that failed counts as completed for the importer; the user learns why.
        if (!importer->RunError().empty()) throw std::runtime_error(importer->RunError());
        return completed;
    };
    CProgressDialog::Callbacks callbacks;
    callbacks.repaintWizard = [this] { RepaintWizard(); };
    // When the progress dialog asks for an output path, the convert page's file prompt supplies
    // it. A cancelled prompt returns false and leaves path unchanged.
    callbacks.askOutputPath = [this](std::u16string& path) {
        auto chosen = convertPage_->AskOutputFile(path, false);
        if (!chosen) return false;
        path = *chosen;
        return true;
    };
    CProgressDialog progress(Ui(), run, callbacks, this);
    // The wizard closes with OK only when the progress dialog ended with OK.
    if (progress.DoModal() == IDOK) EndDialog(IDOK);
}

QRect CWizardDlg::CaptionZone() const {
    QRect frame = Control(kPagesFrame)->geometry();
    // The caption strip is titleHeight_ tall at the top and runs from the pages' frame's left edge
    // to the dialog's right edge.
    return QRect(frame.left(), 0, width() - frame.left(), titleHeight_);
}

QRect CWizardDlg::NavigateZone() const {
    QRect frame = Control(kPagesFrame)->geometry();
    // The buttons' strip is the bottom navigateHeight_ pixels over the same horizontal span.
    return QRect(frame.left(), height() - navigateHeight_, width() - frame.left(), navigateHeight_);
}

void CWizardDlg::paintEvent(QPaintEvent* event) {
    InterfaceDialog::paintEvent(event);
    QPainter painter(this);
    QRect frame = Control(kPagesFrame)->geometry();
    // The draw zone is the band between the two strips. A height of 500 with a title of 44 and a
    // navigate zone of 36 gives a zone 420 tall starting at y 44.
    QRect drawZone(frame.left(), titleHeight_, width() - frame.left(),
                   height() - titleHeight_ - navigateHeight_);
    // With a skin, the three skin painters draw the zones and the plain drawing below is skipped.
    if (Ui().GetSkin()) {
        drawPainter_.Paint(painter, drawZone);
        captionPainter_.Paint(painter, CaptionZone(), title_);
        navigatePainter_.Paint(painter, NavigateZone());
        return;
    }
    // Plain: the title in a larger bold font over a line, a line above the buttons.
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // The title is inset 12 pixels on each side. Both separator lines use the palette's Mid
    // colour.
    QRect caption = CaptionZone().adjusted(12, 0, -12, 0);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(caption.bottomLeft(), caption.bottomRight());
    painter.drawLine(NavigateZone().topLeft(), NavigateZone().topRight());
}

void CWizardDlg::keyPressEvent(QKeyEvent* event) {
    // Only Ctrl+Page Down and Ctrl+Page Up that stay within pages 0 to 2 are consumed. At the
    // first or last page, and for any other key, the base handler gets the event.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_PageDown && current_ < 2) {
            ShowPage(current_ + 1);
            return;
        }
        if (event->key() == Qt::Key_PageUp && current_ > 0) {
            ShowPage(current_ - 1);
            return;
        }
    }
    InterfaceDialog::keyPressEvent(event);
}

} // namespace corvane::ui
