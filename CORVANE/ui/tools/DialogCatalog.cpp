/*
 * Builds the catalog of every wizard page, option dialog, message box and skinned control, each
 * filled with sample data and paired with a name as a CatalogShot. Every widget is owned by
 * `widgets_` through Keep, and `shots_` holds only raw pointers into those widgets. The
 * constructor always runs AddWizards and then, unless only wizards are wanted, AddDialogs.
 * AddDialogs writes sample settings into the session's working copy first, so the option dialogs
 * built after it read those values. The destructor clears the shots before it releases the
 * widgets.
 */
#include "CORVANE/ui/tools/DialogCatalog.h"

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/FileNameSettings.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/ui/controls/UIListCtrl.h"
#include "CORVANE/ui/controls/UIMenu.h"
#include "CORVANE/ui/controls/UITab.h"
#include "CORVANE/ui/dialog/Fonts.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "CORVANE/ui/dialogs/ESPropsDialog.h"
#include "CORVANE/ui/dialogs/ESSecDialog.h"
#include "CORVANE/ui/dialogs/ESWatermarkDlg.h"
#include "CORVANE/ui/dialogs/FDSDialog.h"
#include "CORVANE/ui/dialogs/InputTextDialog.h"
#include "CORVANE/ui/dialogs/PageRangeDialog.h"
#include "CORVANE/ui/dialogs/PageRangeExDlg.h"
#include "CORVANE/ui/dialogs/PasswordDialog.h"
#include "CORVANE/ui/dialogs/ProfManagerDialog.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "CORVANE/ui/dialogs/ProgressDialog.h"
#include "CORVANE/ui/dialogs/ReduceImDialog.h"
#include "CORVANE/ui/tools/SampleWorkbook.h"
#include "CORVANE/ui/wizard/ConvertSettings.h"
#include "CORVANE/ui/wizard/WizardDlg.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Builds a styled message box from an interface text entry; the style is set on the buttons after
// setStandardButtons, because the buttons only exist once that call has made them.
std::unique_ptr<QMessageBox> MessageFor(const UiResources& ui, std::string_view name,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        const QString& argument = {}) {
    auto box = std::make_unique<QMessageBox>();
    box->setFont(DialogFont());
    box->setStyle(ui.WidgetStyle());
    box->setWindowTitle(ui.Text(kMessageCaptionPath));
    QString text = ui.Text("MainSettings\\Application\\Messages\\" + std::string(name));
    // Only the first "%s" is replaced. For example, "MsgSaveExist" with "High quality" shows that
    // profile name in place of the marker, and an empty argument leaves the text untouched.
    if (!argument.isEmpty()) text.replace(text.indexOf("%s"), 2, argument);
    box->setText(text);
    box->setIcon(icon);
    box->setStandardButtons(buttons);
    for (QAbstractButton* button : box->buttons())
        button->setStyle(ui.WidgetStyle());
    return box;
}

} // namespace

// Writes sample values under the profile's "PDF" child, creating the child if it is missing. The
// values include a 45 degree watermark rotation, 55 transparency, both alignments at 50, a bold
// 48-point font, and a 50 resolution reduction.
void FillSampleProfile(XmlNode& profile) {
    XmlNode& pdf = *profile.FindOrAddChild("PDF");
    SetKey(pdf, "Info\\Title", "Quarterly report");
    SetKey(pdf, "Info\\Author", "Finance team");
    SetKey(pdf, "Info\\Subject", "Results of the third quarter");
    SetKey(pdf, "Info\\Keywords", "report, quarter, results");
    SetKeyInt(pdf, "WatermarksEnabled", 1);
    SetKeyInt(pdf, "Images\\ReduceSize", 1);
    SetKey(pdf, "Watermark\\Text", "CONFIDENTIAL [Page]");
    SetKeyReal(pdf, "Watermark\\Rotation", 45);
    SetKeyReal(pdf, "Watermark\\Transparency", 55);
    SetKeyReal(pdf, "Watermark\\HorAlignment", 50);
    SetKeyReal(pdf, "Watermark\\VertAlignment", 50);
    SetKey(pdf, "Watermark\\Font\\Name", "Liberation Sans");
    SetKeyInt(pdf, "Watermark\\Font\\Size", 48);
    SetKeyInt(pdf, "Watermark\\Font\\Weight", 700);
    SetKey(pdf, "Watermark\\Font\\Color", "#C0392B");
    SetKeyReal(pdf, "ReduceSize\\ResolutionReduction", 50);
    SetKeyInt(pdf, "ReduceSize\\InterpolationMode", 4);
}

// Moves ownership into `widgets_` and hands back the raw pointer. The pointer stays valid until
// the destructor runs, because moving the unique_ptr into the vector does not move the widget
// itself.
template <class W> W* DialogCatalog::Keep(std::unique_ptr<W> widget) {
    W* raw = widget.get();
    widgets_.push_back(std::move(widget));
    return raw;
}

DialogCatalog::DialogCatalog(const UiResources& ui, converters::ProfileSession& profiles,
                             bool wizardOnly) {
    AddWizards(ui, profiles);
    // The renderer passes its plain flag here, so a plain run draws only the wizards.
    if (!wizardOnly) AddDialogs(ui, profiles);
}

DialogCatalog::~DialogCatalog() {
    // The shots point into the widgets; dialogs that own others go last.
    shots_.clear();
    // Popping from the back destroys the widgets in the reverse order of their Keep calls, which
    // makes the order explicit rather than leaving it to vector destruction.
    while (!widgets_.empty())
        widgets_.pop_back();
}

void DialogCatalog::AddWizards(const UiResources& ui, converters::ProfileSession& profiles) {
    // The wizard of each host; page 0 with a document's paths, page 1 for every host.
    const std::pair<converters::HostKind, QString> hosts[] = {
        {converters::HostKind::Word, ""},
        {converters::HostKind::Excel, "-excel"},
        {converters::HostKind::PowerPoint, "-powerpoint"}};
    for (const auto& [host, name] : hosts) {
        // The shared context's host kind is set before each wizard is constructed. After the loop
        // it is put back to Word, so the context is left as Word for whatever follows.
        converters::ConversionContext::Instance().hostKind = host;
        CWizardDlg* wizard =
            Keep(std::make_unique<CWizardDlg>(ui, converters::kRunSourceFile, profiles));
        CConvertSettings* page = wizard->ConvertPage();
        // These IDs match the constants in ConvertSettings.cpp: 220 is the source path, 215 is the
        // output path, and 216 is the output button, which is enabled here as if a document were
        // open.
        page->SetControlText(220, "/home/user/Documents/Quarterly report 2026.docx");
        page->SetControlText(215, "/home/user/Documents/PDF/Quarterly report 2026.pdf");
        page->EnableControl(216, true);
        wizard->EnableControl(202, true);
        for (int n = 0; n < 3; ++n) {
            // Word, with an empty suffix, gets shots for pages 0, 1 and 2 ("wizard-page0" to
            // "wizard-page2"). The other hosts get only page 1, for example "wizard-page1-excel".
            if (!name.isEmpty() && n != 1) continue;
            shots_.push_back({QString("wizard-page%1%2").arg(n).arg(name), wizard,
                              [wizard, n] { wizard->ShowPage(n); }});
        }
    }
    converters::ConversionContext::Instance().hostKind = converters::HostKind::Word;
}

void DialogCatalog::AddDialogs(const UiResources& ui, converters::ProfileSession& profiles) {
    // The wizards took a fresh working copy; the option dialogs show it with sample settings.
    FillSampleProfile(profiles.Current());
    XmlNode& pdf = *profiles.Current().FindOrAddChild("PDF");
    // Shots added through this helper have no prepare step; they are shown before they are grabbed
    // unless `show` is passed as false.
    auto add = [this](QString name, QWidget* widget, bool show = true) {
        shots_.push_back({std::move(name), widget, {}, show});
    };
    add("document-information", Keep(std::make_unique<CESPropsDialog>(ui, pdf)));
    add("security", Keep(std::make_unique<CESSecDialog>(ui, pdf)));
    add("watermark", Keep(std::make_unique<CESWatermarkDlg>(ui, pdf)));
    add("image-reduction", Keep(std::make_unique<CReduceImDialog>(ui, pdf)));
    // The file-name dialog reads the file-name settings singleton, which the renderer loads with
    // sample values before it builds the catalog.
    add("file-name-and-folder",
        Keep(std::make_unique<CFDSDialog>(ui, converters::FileNameSettings::Instance(), nullptr)));
    // The validator accepts any non-empty text, so the sample range "1-3, 5" passes.
    add("page-range", Keep(std::make_unique<CPageRangeDialog>(
                          ui, "1-3, 5", [](const QString& t) { return !t.isEmpty(); })));
    // The ComPtr keeps the sample workbook with three sheets alive for the rest of AddDialogs; the
    // dialog receives a raw pointer to it.
    com::ComPtr<com::IDispatch> workbook(new SampleWorkbook({u"Summary", u"January", u"February"}));
    add("sheet", Keep(std::make_unique<CPageRangeExDlg>(ui, workbook.get())));
    auto* passwords = Keep(std::make_unique<CPasswordDialog>(ui, true, true));
    passwords->Get<QLineEdit>(275)->setText("secret");
    passwords->Get<QLineEdit>(274)->setText("secr");
    add("passwords", passwords);
    add("passwords-permissions-only", Keep(std::make_unique<CPasswordDialog>(ui, false, true)));
    add("profile-name",
        Keep(std::make_unique<CInputTextDialog>(
            ui, "MainSettings\\Application\\Dialogs\\ProfileDialog", "High quality", false)));
    add("document-password",
        Keep(std::make_unique<CInputTextDialog>(
            ui, "MainSettings\\Application\\Dialogs\\OpenPasswordDialog", "letmein", true)));
    // The run function returns true at once and no callbacks are given. The dialog is put into its
    // import state at position 40 without being shown.
    auto* progress = Keep(std::make_unique<CProgressDialog>(
        ui, [](converters::ProgressSink&) { return true; }, CProgressDialog::Callbacks{}));
    progress->BeginImport();
    progress->SetPosition(40);
    add("progress", progress, false); // shown, it would start its run
    // If the store has a profile with ID 0, a copy of it captioned "Letters to customers" is added
    // so the manager lists an extra entry. If there is no such profile, nothing is added.
    if (const XmlNode* standard = profiles.Store().Find(0)) {
        XmlNode& copy = profiles.Store().Copy(*standard);
        copy.SetAttribute("Caption", "Letters to customers");
    }
    add("profile-manager", Keep(std::make_unique<CProfManagerDialog>(ui, profiles.Store(), 1)));

    add("message-save-profile",
        Keep(MessageFor(ui, "MsgSaveExist", QMessageBox::Information,
                        QMessageBox::Ok | QMessageBox::Cancel, "High quality")));
    add("message-network-path",
        Keep(MessageFor(ui, "MsgUNCPath", QMessageBox::Warning, QMessageBox::Ok)));
    add("message-file-write-protected",
        Keep(MessageFor(ui, "MsgFileWriteProt", QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)));

    // The skinned controls the dialogs above do not show: tabs, a list, a menu.
    auto* gallery = Keep(std::make_unique<QWidget>());
    // Only the gallery is kept in `widgets_`. The tabs and the list are given to the layout and so
    // become the gallery's children, which means they are destroyed with it.
    gallery->setStyle(ui.WidgetStyle());
    auto* layout = new QVBoxLayout(gallery);
    auto* tabs = new CUITab(ui.GetSkin());
    for (const char* text : {"General", "Pictures", "Fonts"})
        tabs->addTab(text);
    // Index 1 selects "Pictures", and row 1 below makes "High quality" the current item, so a
    // selected state is drawn for both.
    tabs->setCurrentIndex(1);
    layout->addWidget(tabs);
    auto* list = new CUIListCtrl(ui.GetSkin());
    list->setStyle(ui.WidgetStyle());
    list->setColumnCount(2);
    list->setHeaderLabels({"Profile", "Pages"});
    for (const char* row : {"Standard", "High quality", "Smallest file"})
        new QTreeWidgetItem(list, {row, "All"});
    list->setCurrentItem(list->topLevelItem(1));
    list->setFixedHeight(90);
    layout->addWidget(list);
    gallery->resize(260, 150);
    add("controls-tabs-and-list", gallery);
    auto* menu = Keep(std::make_unique<CUIMenu>(ui.GetSkin()));
    menu->addAction("&Copy…");
    menu->addAction("&Rename…");
    menu->addSeparator();
    // The last action is disabled so the menu also shows a greyed entry.
    menu->addAction("Re&move")->setEnabled(false);
    shots_.push_back(
        {"controls-menu", menu, [menu] { menu->setActiveAction(menu->actions().front()); }});
}

} // namespace corvane::ui
