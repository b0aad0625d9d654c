// The dialog layer: controls from templates in dialog units, texts, lists and ranges from the
// interface texts, mnemonics, default and cancel buttons, message boxes, file dialog filters.

#include "CORVANE/ui/dialog/DialogTemplate.h"
#include "CORVANE/ui/dialog/FileDialogs.h"
#include "CORVANE/ui/dialog/Fonts.h"
#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "CORVANE/ui/dialog/MessageBox.h"
#include "CORVANE/ui/tests/UiTestSupport.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

using test::WhenModal;

// Interface texts written for a test, read the way the product reads them.
class TextsFixture {
public:
    // No skin file is given, so these resources have no skin.
    explicit TextsFixture(const std::string& xml) {
        dir_.write("interface.xml", xml);
        ui_ = std::make_unique<UiResources>(
            std::make_unique<InterfaceTexts>((dir_ / "interface.dat").string()), nullptr);
    }
    const UiResources& Ui() const { return *ui_; }

private:
    // Declared before ui_, so the folder is created first and removed only after the resources
    // that read from it are destroyed.
    corvane::test::TempDir dir_;
    std::unique_ptr<UiResources> ui_;
};

// "%NL%" becomes a line break, "&amp;" becomes the "&" that marks the mnemonic, the item with an
// empty caption is dropped from the list, and the rotation slider's -180..180 in steps of 5 maps
// to positions 0..72.
const char* kExportTexts = R"(<?xml version="1.0"?>
<Root><MainSettings><Application><Dialogs>
  <ExportSettings Caption="PDF settings">
    <Props Caption="Line one%NL%line two"/>
    <PDFImagesCombo Caption="&amp;Compression:">
      <Item ID="4" Caption="Four"/>
      <Item ID="9" Caption=""/>
      <Item ID="7" Caption="Seven"/>
    </PDFImagesCombo>
    <QualitySpin Min="10" Max="90" DefValue="35"/>
  </ExportSettings>
  <WatermarkDialog Caption="Watermark">
    <Rotation Caption="Rotation" SliderStart="-180" SliderEnd="180" SliderStep="5"/>
  </WatermarkDialog>
</Dialogs></Application></MainSettings></Root>)";

// An entry that does not exist leaves the template's texts in place, so only the geometry in
// dialog units is checked here.
TEST(DialogUnits, TemplatesScaleWithTheDialogFont) {
    InterfaceDialog dialog(test::PlainTexts(), 201, "MainSettings\\NoSuchEntry", {});
    const DialogUnits& units = dialog.Units();
    EXPECT_GT(units.BaseX(), 3);
    EXPECT_GT(units.BaseY(), 8);
    EXPECT_EQ(dialog.width(), units.X(406));
    EXPECT_EQ(dialog.height(), units.Y(273));
    // Controls placed edge to edge in units stay edge to edge in pixels.
    QRect explorer = dialog.Control(201)->geometry();
    QRect pages = dialog.Control(207)->geometry();
    // QRect::right() is left + width - 1, so touching controls satisfy right() + 1 == left().
    EXPECT_EQ(explorer.right() + 1, pages.left());
    EXPECT_EQ(dialog.Control(204)->geometry(), units.ToPixels(130, 257, 60, 12));
}

// Goes through every template with an entry that does not exist: the title falls back to the
// template caption, button captions fall back to the template's own text, and a control is enabled
// exactly when its style lacks kDisabled.
TEST(InterfaceDialogTest, EveryTemplateBuildsItsControlsWithPlaceholdersWhenTextsAreMissing) {
    for (const DialogTemplate& t : AllDialogTemplates()) {
        InterfaceDialog dialog(test::PlainTexts(), t.id, "MainSettings\\NoSuchEntry", {});
        EXPECT_EQ(dialog.windowTitle().toStdString(), std::string(t.caption)) << t.id;
        for (const ControlTemplate& c : t.controls) {
            ASSERT_NE(dialog.Control(c.id), nullptr) << t.id << "/" << c.id;
            if (!c.caption.empty() && c.kind == ControlKind::Button) {
                EXPECT_EQ(dialog.ControlText(c.id).toStdString(), std::string(c.caption));
            }
            EXPECT_EQ(dialog.Control(c.id)->isEnabled(), !(c.style & kDisabled))
                << t.id << "/" << c.id;
        }
    }
}

TEST(InterfaceDialogTest, TextsListsAndRangesComeFromTheEntry) {
    TextsFixture texts(kExportTexts);
    // The list maps control ids to names of child entries; the label 246 and the list 247 share
    // "PDFImagesCombo", and "PropsButton" is not in the texts.
    InterfaceDialog dialog(texts.Ui(), 210, "MainSettings\\Application\\Dialogs\\ExportSettings",
                           {{244, "Props"},
                            {247, "PDFImagesCombo"},
                            {246, "PDFImagesCombo"},
                            {214, "QualitySpin"},
                            {245, "PropsButton"}});
    EXPECT_EQ(dialog.windowTitle(), "PDF settings");
    EXPECT_EQ(dialog.ControlText(244), "Line one\nline two");
    // A control whose own entry is missing keeps its placeholder.
    EXPECT_EQ(dialog.ControlText(245), "~Props...");

    auto* list = dialog.Get<QComboBox>(247);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2); // the item without a caption is left out
    EXPECT_EQ(list->itemText(1), "Seven");
    // SelectedData returns the ID attribute of the selected item, not its index.
    EXPECT_EQ(dialog.SelectedData(247), 4); // the first item is selected
    dialog.SelectData(247, 7);
    EXPECT_EQ(dialog.SelectedData(247), 7);
    // Item 9 was dropped because its caption is empty, so 9 is absent and the selection falls back
    // to index 0, the item with ID 4.
    dialog.SelectData(247, 9); // no item carries 9: the first one is selected
    EXPECT_EQ(dialog.SelectedData(247), 4);

    auto* spin = dialog.Get<QSpinBox>(210);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(dialog.Control(214), spin); // the arrows and their edit are one spin box
    EXPECT_EQ(spin->minimum(), 10);
    EXPECT_EQ(spin->maximum(), 90);
    EXPECT_EQ(spin->value(), 35);
    // Typing cannot leave the range: the keystroke that would is refused.
    spin->selectAll();
    // "2", then "25", are accepted while typing; the "0" would give 250, which is above the
    // maximum of 90, so it is refused and 25 remains.
    QTest::keyClicks(spin, "250");
    spin->interpretText();
    EXPECT_EQ(spin->value(), 25);

    InterfaceDialog watermark(texts.Ui(), 225,
                              "MainSettings\\Application\\Dialogs\\WatermarkDialog",
                              {{302, "Rotation"}});
    auto* slider = watermark.Get<QSlider>(302);
    ASSERT_NE(slider, nullptr);
    // The slider counts steps from SliderStart: (180 - (-180)) / 5 = 72.
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 72); // -180..180 in steps of 5
}

TEST(InterfaceDialogTest, LabelMnemonicFocusesTheControlItNames) {
    TextsFixture texts(kExportTexts);
    InterfaceDialog dialog(texts.Ui(), 210, "MainSettings\\Application\\Dialogs\\ExportSettings",
                           {{246, "PDFImagesCombo"}, {247, "PDFImagesCombo"}});
    // The dialog is shown and made active before the key press, because the Alt shortcut is only
    // delivered to an active window.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.Get<QLabel>(246)->buddy(), dialog.Control(247));
    // "&Compression:" marks C, so Alt+C moves the focus to the label's buddy, the list.
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(dialog.Control(247)->hasFocus());
}

TEST(InterfaceDialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    // Return must press the default button (IDOK) and Escape must cancel, even with the focus in
    // an edit that has just been typed into.
    for (auto [key, expected] : {std::pair{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}}) {
        InterfaceDialog dialog(
            test::PlainTexts(), 212, "MainSettings\\Application\\Dialogs\\ProfileDialog",
            {{238, "TextName"}, {IDOK, "CaptionOK"}, {IDCANCEL, "CaptionCancel"}});
        // key is copied into an init-capture because lambdas cannot capture structured bindings
        // before C++20.
        WhenModal([key = key](QWidget* modal) {
            QTest::keyClicks(modal->focusWidget(), "typed");
            QTest::keyClick(modal->focusWidget(), key);
        });
        EXPECT_EQ(dialog.DoModal(), expected);
    }
}

TEST(MessageBoxTest, FlagsChooseIconAndButtons) {
    struct Case {
        unsigned flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int press; // 0: Escape
        int result;
    };
    // Escape gives IDCANCEL when a Cancel button exists and IDNO in the Yes/No box; the message
    // entry is the same in every case, so only the flags vary.
    const Case cases[] = {
        {MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Information,
         QMessageBox::Ok | QMessageBox::Cancel, 0, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, 0,
         IDNO},
        {MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
    };
    for (const Case& c : cases) {
        // Reset on each pass so that a value captured in an earlier case cannot satisfy a later
        // one.
        QMessageBox::Icon icon{};
        QMessageBox::StandardButtons buttons{};
        QString title;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            buttons = box->standardButtons();
            title = box->windowTitle();
            if (c.press)
                test::ClickMessageButton(box, c.press);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(ShowMessage(nullptr, test::PlainTexts(),
                              "MainSettings\\Application\\Messages\\MsgNothingToSave", c.flags),
                  c.result);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(title, "corvane PDF Converter");
    }
}

// Descriptions and patterns alternate between "|" separators and "||" ends the list; ";" becomes a
// space, and a description without parentheses gets its pattern appended, e.g. "PDF Files|*.pdf||"
// gives "PDF Files (*.pdf)".
TEST(FileDialogsTest, FiltersFromInterfaceTexts) {
    EXPECT_EQ(FileDialogFilters("Word Documents (*.doc;*.docx)|*.doc;*.docx|All Files (*.*)|*.*||"),
              (QStringList{"Word Documents (*.doc *.docx)", "All Files (*.*)"}));
    EXPECT_EQ(FileDialogFilters("PDF Files|*.pdf||"), QStringList{"PDF Files (*.pdf)"});
    EXPECT_TRUE(FileDialogFilters("").isEmpty());
}

} // namespace
} // namespace corvane::ui
