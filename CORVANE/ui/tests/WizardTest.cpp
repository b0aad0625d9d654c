// The wizard: page flow, the explorer bar's commands, page 0's document and PDF file, the
// profile commands, and the keyboard. Word is played by the converters' fake Word.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/DocManager.h"
#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/converters/RunObjects.h"
#include "CORVANE/converters/tests/FakeOffice.h"
#include "CORVANE/ui/controls/SlideBarCtrlEx.h"
#include "CORVANE/ui/dialogs/ImportSettings.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "CORVANE/ui/tests/UiTestSupport.h"
#include "CORVANE/ui/wizard/ConvertSettings.h"
#include "CORVANE/ui/wizard/WizardDlg.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

using converters::testing::FakeWord;
using converters::testing::FakeWordDocument;
using test::PlainTexts;
using test::WhenModal;

// Two profiles: 0 is read-only with an empty caption and is listed as "Standard"; 4, "Letters",
// can be changed. Their Pages and Links values differ, so the tests can see which one a page
// shows.
const char* kProfiles = R"(<Profiles Act="0">
  <Profile ID="0" Caption="" RO="1"><MSO><Word Pages="0" Links="3"/></MSO><PDF PDFVersion="2"/></Profile>
  <Profile ID="4" Caption="Letters" RO="0"><MSO><Word Pages="1" Links="1"/></MSO><PDF PDFVersion="0"/></Profile>
</Profiles>)";

// A conversion of a Word document, as Convert sets it up: the context, the run objects and the
// profiles. No service can be reached (an empty registry), as on a machine without one.
struct WizardFixture {
    // dir is declared first, so it exists before word(Document()) writes the file. The registry
    // variable points at the empty temporary folder, so no service is found. The conversion
    // context is a shared instance, so each fixture overwrites what an earlier one set.
    explicit WizardFixture(int16_t runType, std::u16string sourcePath = {})
        : registry("CORVANE_REGISTRY_DIR", dir.path().string()), word(Document()) {
        auto& context = converters::ConversionContext::Instance();
        context.application = converters::testing::AsVariant(word.application);
        context.hostKind = converters::HostKind::Word;
        context.runType = runType;
        context.sourcePath = std::move(sourcePath);
        // Only a run on the active document makes the fake document Word's active one. A
        // source-file run leaves Word without one.
        if (runType == converters::kRunActiveDocument) word.MakeActive();
        profiles.LoadText(kProfiles);
    }
    // The shared run objects are released so the next test starts without this one's document
    // manager.
    ~WizardFixture() { converters::RunObjects::Instance().Release(); }

    FakeWordDocument Document() {
        // Writes the file so that the document's path exists on disk.
        std::ofstream(dir / "Report.docx") << "stand-in";
        FakeWordDocument document;
        document.folder = std::u16string(dir.path().u16string());
        document.name = u"Report.docx";
        return document;
    }
    std::u16string DocumentPath() const { return (dir / "Report.docx").u16string(); }

    corvane::test::TempDir dir;
    corvane::test::ScopedEnv registry;
    FakeWord word;
    converters::ProfileSession profiles;
};

// Clicks the explorer bar's item that sends `command`.
void ClickCommand(CWizardDlg& wizard, const QString& command) {
    CSlideBarCtrlEx* bar = wizard.ExplorerBar();
    // Looks through every group's items in the bar's description and clicks the centre of the text
    // of the first item whose command matches. If none sends it, the test fails.
    for (int g = 0; g < bar->GroupCount(); ++g) {
        const auto& items = bar->Description().groups[g].items;
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[i].command == command) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ItemTextRect(g, i).center());
                return;
            }
    }
    ADD_FAILURE() << "no item sends " << command.toStdString();
}

TEST(WizardTest, PagesFollowPrevNextAndTheBar) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "corvane PDF Converter");
    EXPECT_EQ(wizard.CurrentPage(), 0);
    // Control 204 moves back and 205 moves forward. On the first page there is nowhere to go back
    // to, and on the last page (2) nothing to go forward to.
    EXPECT_FALSE(wizard.Control(204)->isEnabled());
    EXPECT_TRUE(wizard.Control(205)->isEnabled());
    EXPECT_TRUE(wizard.Control(202)->isEnabled()); // the active document can be converted
    // The pages group marks the current page's item, and the mark moves with the page.
    EXPECT_TRUE(wizard.ExplorerBar()->IsItemChecked(CWizardDlg::kPagesGroup, 0));

    QTest::mouseClick(wizard.Control(205), Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentPage(), 1);
    EXPECT_TRUE(wizard.Control(204)->isEnabled() && wizard.Control(205)->isEnabled());
    EXPECT_TRUE(wizard.Page(1)->isVisible());
    EXPECT_FALSE(wizard.Page(0)->isVisible());
    EXPECT_EQ(wizard.Page(1)->Template().id, 209);
    QTest::mouseClick(wizard.Control(205), Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentPage(), 2);
    EXPECT_FALSE(wizard.Control(205)->isEnabled());
    EXPECT_TRUE(wizard.ExplorerBar()->IsItemChecked(CWizardDlg::kPagesGroup, 2));
    EXPECT_FALSE(wizard.ExplorerBar()->IsItemChecked(CWizardDlg::kPagesGroup, 0));

    // Bar commands pick pages directly: ConvertSettings opens page 0 and ImportSettings opens page
    // 1.
    ClickCommand(wizard, "ConvertSettings");
    EXPECT_EQ(wizard.CurrentPage(), 0);
    ClickCommand(wizard, "ImportSettings");
    EXPECT_EQ(wizard.CurrentPage(), 1);
    QTest::keyClick(&wizard, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(wizard.CurrentPage(), 2);
    // Only pages 0 to 2 exist, so page 3 leaves the wizard where it is.
    wizard.ShowPage(3); // out of range: ignored
    EXPECT_EQ(wizard.CurrentPage(), 2);
    EXPECT_FALSE(wizard.OnExplorerCommand("NoSuchCommand", ""));

    // The document's paths: its own, and the PDF beside it.
    auto* page = wizard.ConvertPage();
    // Control 220 shows the document's own path. Control 215 shows the PDF path, with the
    // document's name and a pdf extension.
    EXPECT_EQ(page->ControlText(220).toStdU16String(), f.DocumentPath());
    EXPECT_TRUE(page->ControlText(215).endsWith("Report.pdf"))
        << page->ControlText(215).toStdString();
    // Control 221 opens a source file, which an active-document run does not need.
    EXPECT_FALSE(page->Control(221)->isEnabled());
    EXPECT_FALSE(page->Control(324)->isVisible()); // no service: no viewer can be started

    // "Exit" closes the wizard as Cancel does.
    QTimer::singleShot(0, &wizard, [&wizard] { ClickCommand(wizard, "Exit"); });
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

TEST(WizardTest, ASourceFileMustBeOpenedBeforeConverting) {
    WizardFixture f(converters::kRunSourceFile);
    CWizardDlg wizard(PlainTexts(), converters::kRunSourceFile, f.profiles);
    auto* page = wizard.ConvertPage();
    // With no document open yet, Convert (202) and the PDF browse button (216) stay disabled; only
    // opening a source (221) is possible.
    EXPECT_FALSE(wizard.Control(202)->isEnabled());
    EXPECT_TRUE(page->Control(221)->isEnabled());
    EXPECT_FALSE(page->Control(216)->isEnabled());
    EXPECT_TRUE(page->ControlText(220).isEmpty());

    // The open-file dialog with the Word filter; the chosen file is opened.
    QStringList filters;
    // The handler must be set up before the click, because the click runs the file dialog's modal
    // loop and returns only after the dialog has closed.
    WhenModal([&](QWidget* modal) {
        auto* files = dynamic_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        test::ChooseFile(files, QString::fromStdU16String(f.DocumentPath()));
    });
    page->Get<QPushButton>(221)->click();
    EXPECT_EQ(filters.front(), "Word Documents (*.doc *.docx)");
    EXPECT_EQ(f.word.openCalls, 1);
    EXPECT_TRUE(wizard.Control(202)->isEnabled());
    EXPECT_TRUE(page->Control(216)->isEnabled());
    EXPECT_EQ(page->ControlText(220).toStdU16String(), f.DocumentPath());

    // The same file again is not opened again.
    WhenModal([&](QWidget* modal) {
        test::ChooseFile(modal, QString::fromStdU16String(f.DocumentPath()));
    });
    page->Get<QPushButton>(221)->click();
    EXPECT_EQ(f.word.openCalls, 1);
}

TEST(WizardTest, AGivenSourceThatCannotBeOpenedLeavesConvertDisabled) {
    // A path that cannot be opened leaves no document, so the source field stays empty and Convert
    // stays disabled.
    WizardFixture f(converters::kRunSourceFile, u"/no/such/file.docx");
    CWizardDlg wizard(PlainTexts(), converters::kRunSourceFile, f.profiles);
    EXPECT_FALSE(wizard.Control(202)->isEnabled());
    EXPECT_TRUE(wizard.ConvertPage()->ControlText(220).isEmpty());

    // A second fixture with the real path overwrites the shared context. This wizard opens the
    // document while it is being built, so Convert is enabled at once.
    WizardFixture g(converters::kRunSourceFile, f.DocumentPath());
    CWizardDlg opened(PlainTexts(), converters::kRunSourceFile, g.profiles);
    EXPECT_TRUE(opened.Control(202)->isEnabled());
}

TEST(WizardTest, ANetworkPathForThePdfIsRefused) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    auto* page = wizard.ConvertPage();
    const QString before = page->ControlText(215);
    QString message;
    WhenModal([&message](QWidget* modal) {
        auto* files = static_cast<QFileDialog*>(modal);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        // The message box comes while the file dialog is closing.
        WhenModal([&message](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            test::ClickMessageButton(box, QMessageBox::Ok);
        });
        // A path starting with two slashes counts as a network path. It is refused, and the PDF
        // path keeps its old value.
        test::ChooseFile(files, "//server/share/x.pdf");
    });
    page->Get<QPushButton>(216)->click();
    EXPECT_TRUE(message.startsWith("PDF files cannot be saved to a network path"))
        << message.toStdString();
    EXPECT_EQ(page->ControlText(215), before);

    // A local path is accepted; it is shown on the page and set as the document manager's output
    // path.
    const QString chosen = QString::fromStdString((f.dir / "elsewhere.pdf").string());
    WhenModal([&chosen](QWidget* modal) { test::ChooseFile(modal, chosen); });
    page->Get<QPushButton>(216)->click();
    EXPECT_EQ(page->ControlText(215), chosen);
    EXPECT_EQ(converters::RunObjects::Instance().DocumentManager()->OutputPath(),
              chosen.toStdU16String());
}

TEST(WizardTest, SavingSettingsFollowsWhetherTheProfileIsBuiltIn) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    // Nothing changed: nothing to save, nothing written.
    QString message;
    // Nothing has been edited, so saving only shows a notice and the store keeps its two profiles.
    WhenModal([&message](QWidget* box) {
        message = static_cast<QMessageBox*>(box)->text();
        test::ClickMessageButton(box, QMessageBox::Ok);
    });
    ClickCommand(wizard, "SaveSettings");
    EXPECT_EQ(message, "The settings have not been changed, so there is nothing to save.");
    EXPECT_EQ(f.profiles.Store().Root().Children().size(), 2u);

    // A changed built-in profile is saved as a new one, which becomes current. Without a service
    // the profiles cannot be written, and the user is told so.
    auto* import = static_cast<CImportSettings*>(wizard.Page(1));
    import->SelectData(import->ListOf("Pages"), 2);
    EXPECT_TRUE(f.profiles.IsChanged());
    QString failure;
    // Saving a built-in profile opens three dialogs in turn: a question with Ok and Cancel, a name
    // prompt showing "Standard", then the error for the profiles that cannot be written. Each
    // handler is set up before the step that opens its dialog.
    WhenModal([&failure](QWidget* box) {
        EXPECT_EQ(static_cast<QMessageBox*>(box)->standardButtons(),
                  QMessageBox::Ok | QMessageBox::Cancel);
        WhenModal([&failure](QWidget* name) {
            auto* edit = static_cast<QLineEdit*>(name->focusWidget());
            EXPECT_EQ(edit->text(), "Standard");
            WhenModal([&failure](QWidget* error) {
                failure = static_cast<QMessageBox*>(error)->text();
                test::ClickMessageButton(error, QMessageBox::Ok);
            });
            edit->selectAll();
            QTest::keyClicks(edit, "Two per page");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        test::ClickMessageButton(box, QMessageBox::Ok);
    });
    ClickCommand(wizard, "SaveSettings");
    EXPECT_TRUE(failure.contains("IPreferencesManager")) << failure.toStdString();
    // The write fails, but the new profile is still added to the store, becomes current and is
    // listed on page 0. Built-in profile 0 keeps Pages 0.
    ASSERT_EQ(f.profiles.Store().Root().Children().size(), 3u);
    const XmlNode& added = *f.profiles.Store().Root().Children().back();
    EXPECT_EQ(added.GetAttribute("Caption"), "Two per page");
    EXPECT_EQ(GetKey(added, "MSO\\Word\\Pages"), "2");
    EXPECT_EQ(ProfileId(f.profiles.Current()), ProfileId(added));
    EXPECT_EQ(wizard.ConvertPage()->Get<QComboBox>(222)->currentText(), "Two per page");
    EXPECT_EQ(GetKey(*f.profiles.Store().Find(0), "MSO\\Word\\Pages"), "0");

    // A changed profile of one's own is overwritten after a question that names it.
    import->SelectData(import->ListOf("Links"), 2);
    // Saving one's own profile first asks a question that names it; the write error that follows
    // is dismissed. Afterwards the profile counts as unchanged and holds Links 2.
    WhenModal([&message](QWidget* box) {
        message = static_cast<QMessageBox*>(box)->text();
        WhenModal([](QWidget* error) { test::ClickMessageButton(error, QMessageBox::Ok); });
        test::ClickMessageButton(box, QMessageBox::Ok);
    });
    ClickCommand(wizard, "SaveSettings");
    EXPECT_EQ(message, "Save the changed settings in the profile “Two per page”?");
    EXPECT_FALSE(f.profiles.IsChanged());
    EXPECT_EQ(GetKey(*f.profiles.Store().Root().Children().back(), "MSO\\Word\\Links"), "2");
}

TEST(WizardTest, ChoosingAProfileReloadsThePages) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    auto* import = static_cast<CImportSettings*>(wizard.Page(1));
    EXPECT_EQ(import->SelectedData(import->ListOf("Pages")), 0);
    auto* list = wizard.ConvertPage()->Get<QComboBox>(222);
    // The list shows both profiles; the built-in profile's empty caption is shown as "Standard".
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Standard");
    // Choosing "Letters" makes profile 4 current and reloads the pages, so page 1 now shows that
    // profile's Pages value of 1.
    list->setCurrentIndex(1);
    EXPECT_EQ(ProfileId(f.profiles.Current()), 4);
    EXPECT_EQ(import->SelectedData(import->ListOf("Pages")), 1);
    EXPECT_EQ(wizard.Page(2)->SelectedData(211), 0);
}

TEST(WizardTest, TheProfileManagerRenamesAndRemovesTheCurrentProfile) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    wizard.ConvertPage()->Get<QComboBox>(222)->setCurrentIndex(1); // "Letters"
    auto* import = static_cast<CImportSettings*>(wizard.Page(1));
    import->SelectData(import->ListOf("Links"), 3); // an edit not saved
    // Rename the current profile: the working copy takes the name and keeps its edit.
    WhenModal([](QWidget* manager) {
        // The name prompt opens from inside the manager, so its handler must exist before Alt+R
        // presses Rename.
        WhenModal([](QWidget* name) {
            auto* edit = static_cast<QLineEdit*>(name->focusWidget());
            edit->selectAll();
            QTest::keyClicks(edit, "Mail");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::keyClick(manager, Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300); // a mnemonic presses its button after showing it pressed
        QTest::keyClick(manager, Qt::Key_Return);
    });
    ClickCommand(wizard, "ProfileManager");
    // Renaming changes only the caption: the unsaved Links edit of 3 stays in the working copy.
    EXPECT_EQ(f.profiles.Current().GetAttribute("Caption"), "Mail");
    EXPECT_EQ(GetKey(f.profiles.Current(), "MSO\\Word\\Links"), "3");
    EXPECT_EQ(wizard.ConvertPage()->Get<QComboBox>(222)->currentText(), "Mail");
    // Remove it: the store's current profile takes its place on every page.
    WhenModal([](QWidget* manager) {
        // Alt+M removes the current profile. Profile 0 becomes current again, and its own Links
        // value happens to be 3 as well.
        QTest::keyClick(manager, Qt::Key_M, Qt::AltModifier);
        QTest::qWait(300);
        QTest::keyClick(manager, Qt::Key_Return);
    });
    ClickCommand(wizard, "ProfileManager");
    EXPECT_EQ(ProfileId(f.profiles.Current()), 0);
    EXPECT_EQ(import->SelectedData(import->ListOf("Links")), 3); // Standard's value
    // Only the built-in profile is left in the list.
    EXPECT_EQ(wizard.ConvertPage()->Get<QComboBox>(222)->count(), 1);
}

TEST(WizardTest, TabOrderRunsThroughTheBarThePageAndTheButtons) {
    WizardFixture f(converters::kRunActiveDocument);
    CWizardDlg wizard(PlainTexts(), converters::kRunActiveDocument, f.profiles);
    wizard.show();
    // Tab and mnemonic keys reach widgets only in the active window, so the wizard is made active
    // and the test waits until it is.
    QApplication::setActiveWindow(&wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    wizard.ExplorerBar()->setFocus();
    std::vector<QWidget*> seen;
    // Twelve presses of Tab record the focus order. at() gives a widget's first position, or 12 if
    // it was never reached, so an unreached widget sorts last.
    for (int i = 0; i < 12; ++i) {
        seen.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    auto* page = wizard.ConvertPage();
    auto at = [&](QWidget* w) { return std::find(seen.begin(), seen.end(), w) - seen.begin(); };
    EXPECT_EQ(at(wizard.ExplorerBar()), 0);
    EXPECT_LT(at(page->Control(216)), at(page->Control(222)));
    EXPECT_LT(at(page->Control(222)), at(wizard.Control(205)));
    EXPECT_LT(at(wizard.Control(205)), at(wizard.Control(202)));
    EXPECT_LT(at(wizard.Control(202)), at(wizard.Control(IDCANCEL)));
    // Mnemonics reach the buttons and the page's controls.
    QTest::keyClick(&wizard, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&wizard] { return wizard.CurrentPage() == 1; }, 2000));
    // The "&Links:" label's mnemonic moves focus to the list it labels on page 1.
    QTest::keyClick(&wizard, Qt::Key_L, Qt::AltModifier); // "&Links:"
    EXPECT_EQ(
        QApplication::focusWidget(),
        wizard.Page(1)->Control(static_cast<CImportSettings*>(wizard.Page(1))->ListOf("Links")));
}

} // namespace
} // namespace corvane::ui
