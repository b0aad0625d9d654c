// The settings pages and option dialogs, driven as a user drives them: what each reads from the
// working copy, what each writes back and when, and which controls each enables.

#include "CORVANE/ui/dialogs/ESPropsDialog.h"
#include "CORVANE/ui/dialogs/ESSecDialog.h"
#include "CORVANE/ui/dialogs/ESWatermarkDlg.h"
#include "CORVANE/ui/dialogs/ExportSettings.h"
#include "CORVANE/ui/dialogs/ImportSettings.h"
#include "CORVANE/ui/dialogs/ProfileKeys.h"
#include "CORVANE/ui/dialogs/ReduceImDialog.h"
#include "CORVANE/ui/tests/UiTestSupport.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

using test::PlainTexts;
using test::WhenModal;

// A profile with the element `pdf` (the whole "PDF" element) and the children `mso` of "MSO".
std::unique_ptr<XmlDocument> Profile(const std::string& pdf = "<PDF/>",
                                     const std::string& mso = "") {
    auto document = std::make_unique<XmlDocument>();
    std::string text =
        "<Profile ID=\"5\" Caption=\"Mine\" RO=\"0\"><MSO>" + mso + "</MSO>" + pdf + "</Profile>";
    document->LoadFromMemory(text.data(), text.size());
    if (!document->GetRoot()) ADD_FAILURE() << "the test profile does not parse: " << text;
    return document;
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
}

// Chooses the list item with the text `caption` as a user does: the list gets the focus and the
// arrow keys move to the item.
void ChooseItem(QComboBox* list, const QString& caption) {
    int target = list->findText(caption);
    ASSERT_GE(target, 0) << caption.toStdString();
    list->setFocus();
    while (list->currentIndex() < target)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > target)
        QTest::keyClick(list, Qt::Key_Up);
}

TEST(ImportSettingsTest, EachHostsListsReadAndWriteItsApplicationElement) {
    auto profile =
        Profile("<PDF/>", R"(<Word Info="1" Pages="2" TOC="9" Forms="2"/><PowerPoint Pages="1"/>)");
    CImportSettings word(PlainTexts());
    word.LoadProfile(*profile->GetRoot());
    EXPECT_EQ(word.SelectedData(word.ListOf("Info")), 1);
    EXPECT_EQ(word.SelectedData(word.ListOf("Pages")), 2);
    EXPECT_EQ(word.SelectedData(word.ListOf("Forms")), 2);
    // A stored value no item carries selects the first item, and loading writes nothing.
    EXPECT_EQ(word.SelectedData(word.ListOf("TOC")), 0);
    EXPECT_EQ(GetKey(*profile->GetRoot(), "MSO\\Word\\TOC"), "9");
    // The label above a list shows the list's caption.
    EXPECT_EQ(word.ControlText(226), "&Pages:");

    // A choice is stored at once.
    ChooseItem(word.Get<QComboBox>(word.ListOf("Links")), "Links within the document");
    EXPECT_EQ(GetKey(*profile->GetRoot(), "MSO\\Word\\Links"), "1");
    ChooseItem(word.Get<QComboBox>(word.ListOf("Forms")), "Print as they appear");
    EXPECT_EQ(GetKey(*profile->GetRoot(), "MSO\\Word\\Forms"), "0");

    // PowerPoint has no tables of contents and no form fields, and writes its own element.
    CPPISDialog slides(PlainTexts());
    EXPECT_EQ(slides.ListOf("TOC"), 0);
    EXPECT_EQ(slides.ListOf("Forms"), 0);
    slides.LoadProfile(*profile->GetRoot());
    EXPECT_EQ(slides.SelectedData(slides.ListOf("Pages")), 1);
    ChooseItem(slides.Get<QComboBox>(slides.ListOf("Pages")), "All slides");
    EXPECT_EQ(GetKey(*profile->GetRoot(), "MSO\\PowerPoint\\Pages"), "0");
    EXPECT_EQ(GetKey(*profile->GetRoot(), "MSO\\Word\\Pages"), "2");

    CExcISDialog sheets(PlainTexts());
    EXPECT_EQ(sheets.ListOf("TOC"), 0);
    EXPECT_NE(sheets.ListOf("Forms"), 0);
    EXPECT_EQ(MakeImportSettingsPage(2, PlainTexts(), nullptr)->Template().id, 229);
    EXPECT_EQ(ImportSettingsTemplate(7), 209);
}

TEST(ExportSettingsTest, ControlsWriteAtOnceAndEnableWhatDependsOnThem) {
    auto profile = Profile(
        R"(<PDF WatermarksEnabled="0" PDFVersion="1"><Images Quality="55" UseDPI="3" ReduceSize="1"/>
           <PageThubnails Enabled="0" Size="300"/></PDF>)");
    XmlNode& root = *profile->GetRoot();
    CExportSettings page(PlainTexts());
    page.LoadProfile(root);
    EXPECT_FALSE(page.IsChecked(209));
    EXPECT_FALSE(page.Control(238)->isEnabled());
    EXPECT_TRUE(page.IsChecked(239));
    EXPECT_TRUE(page.Control(240)->isEnabled());
    EXPECT_EQ(page.SelectedData(211), 1);
    EXPECT_EQ(page.SelectedData(220), 3);
    // The spin boxes have the ranges of the interface texts; a stored value outside is held to it.
    auto* quality = page.Get<QSpinBox>(210);
    EXPECT_EQ(quality->minimum(), 10);
    EXPECT_EQ(quality->maximum(), 100);
    EXPECT_EQ(quality->value(), 55);
    auto* size = page.Get<QSpinBox>(212);
    EXPECT_EQ(size->minimum(), 16);
    EXPECT_EQ(size->maximum(), 256);
    EXPECT_EQ(size->value(), 256);
    EXPECT_FALSE(size->isEnabled());
    EXPECT_FALSE(page.Control(249)->isEnabled()); // its label

    page.show();
    Click(page.Control(209));
    EXPECT_EQ(GetKey(root, "PDF\\WatermarksEnabled"), "1");
    EXPECT_TRUE(page.Control(238)->isEnabled());
    Click(page.Control(239));
    EXPECT_EQ(GetKey(root, "PDF\\Images\\ReduceSize"), "0");
    EXPECT_FALSE(page.Control(240)->isEnabled());
    Click(page.Control(243));
    EXPECT_EQ(GetKey(root, "PDF\\PageThubnails\\Enabled"), "1");
    EXPECT_TRUE(size->isEnabled());
    EXPECT_TRUE(page.Control(249)->isEnabled());
    ChooseItem(page.Get<QComboBox>(211), "PDF 1.6");
    EXPECT_EQ(GetKey(root, "PDF\\PDFVersion"), "3");
    // Typing a number writes it.
    quality->setFocus();
    quality->selectAll();
    QTest::keyClicks(quality, "70");
    EXPECT_EQ(GetKey(root, "PDF\\Images\\Quality"), "70");
    QTest::keyClick(quality, Qt::Key_Up);
    EXPECT_EQ(GetKey(root, "PDF\\Images\\Quality"), "71");
}

TEST(ExportSettingsTest, ButtonsOpenTheOptionDialogs) {
    auto profile = Profile(R"(<PDF WatermarksEnabled="1"><Images ReduceSize="1"/></PDF>)");
    CExportSettings page(PlainTexts());
    page.LoadProfile(*profile->GetRoot());
    page.show();
    const std::pair<int, const char*> buttons[] = {{245, "Document Information"},
                                                   {237, "Security Options"},
                                                   {238, "Watermark"},
                                                   {240, "Image Reduction"}};
    for (auto [id, title] : buttons) {
        QString seen;
        WhenModal([&seen](QWidget* modal) {
            seen = modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        page.Get<QPushButton>(id)->click();
        EXPECT_EQ(seen, title);
    }
}

TEST(ESPropsDialogTest, StoresOnOkOnly) {
    auto profile = Profile(R"(<PDF><Info Title="Old" Author="Ann"/></PDF>)");
    XmlNode& pdf = *profile->GetRoot()->FindChild("PDF");
    for (bool ok : {false, true}) {
        CESPropsDialog dialog(PlainTexts(), pdf);
        EXPECT_EQ(dialog.ControlText(259), "Old");
        EXPECT_EQ(dialog.ControlText(261), "Ann");
        WhenModal([ok](QWidget* modal) {
            QWidget* title = modal->focusWidget();
            QTest::keyClicks(title, " and new");
            QTest::keyClick(modal, Qt::Key_Tab);
            QTest::keyClick(modal, Qt::Key_Tab); // the subject
            QTest::keyClicks(modal->focusWidget(), "Results");
            QTest::keyClick(modal->focusWidget(), ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
    }
    EXPECT_EQ(GetKey(pdf, "Info\\Title"), "Old and new");
    EXPECT_EQ(GetKey(pdf, "Info\\Subject"), "Results");
    EXPECT_EQ(GetKey(pdf, "Info\\Author"), "Ann");
}

TEST(ESSecDialogTest, KeyLengthGatesTheExtendedPermissionsAndOtherBitsStay) {
    // Print (0x4) and print in high resolution (0x800) set, and a bit the dialog does not show.
    auto profile = Profile(R"(<PDF><Security KeySize="1" Perm="67588"/></PDF>)"); // 0x10804
    XmlNode& pdf = *profile->GetRoot()->FindChild("PDF");
    CESSecDialog dialog(PlainTexts(), pdf);
    EXPECT_TRUE(dialog.IsChecked(268));
    EXPECT_TRUE(dialog.IsChecked(271));
    EXPECT_FALSE(dialog.IsChecked(264));
    EXPECT_TRUE(dialog.Control(271)->isEnabled());
    ChooseItem(dialog.Get<QComboBox>(266), "40-bit RC4 (PDF 1.3 and later)");
    for (int id = 271; id <= 274; ++id)
        EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.IsChecked(271)); // disabled, its bit kept
    dialog.show();
    Click(dialog.Control(264)); // copy content on
    Click(dialog.Control(268)); // print off
    dialog.hide();              // shown to be clicked; now run as the modal dialog it is
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(GetKey(pdf, "Security\\KeySize"), "0");
    EXPECT_EQ(GetKeyInt(pdf, "Security\\Perm"), 0x10000 | 0x800 | 0x10);
}

TEST(WatermarkDialogTest, PlaceholdersReplaceTheSelectionAndOkStoresEverything) {
    auto profile = Profile(
        R"(<PDF><Watermark Type="0" Text="Draft copy" Rotation="45" Transparency="30" ApplyType="3">
             <Font Name="Liberation Serif" Size="20" Weight="400" Color="#00FF00"/>
             <WMPlaceHolders><WMTitle Caption="old"/></WMPlaceHolders></Watermark></PDF>)");
    XmlNode& pdf = *profile->GetRoot()->FindChild("PDF");
    CESWatermarkDlg dialog(PlainTexts(), pdf);
    EXPECT_EQ(dialog.CurrentLook().rotation, 45);
    EXPECT_EQ(dialog.CurrentLook().color, QColor(0, 255, 0));
    EXPECT_EQ(dialog.SelectedData(297), 3);
    EXPECT_FALSE(dialog.Control(320)->isEnabled()); // the picture path, for a text watermark
    dialog.show();
    auto* text = dialog.Get<QLineEdit>(309);
    text->setSelection(0, 5); // "Draft"
    dialog.Get<QPushButton>(3)->click();
    EXPECT_EQ(text->text(), "[Title] copy");
    dialog.Get<QPushButton>(7)->click(); // at the cursor, after the inserted title
    EXPECT_EQ(text->text(), "[Title][Page] copy");

    // The rotation slider moves in steps of 5 degrees.
    auto* rotation = dialog.Get<QSlider>(302);
    rotation->setFocus();
    QTest::keyClick(rotation, Qt::Key_Right);
    EXPECT_EQ(dialog.CurrentLook().rotation, 50);
    EXPECT_EQ(dialog.ControlText(311), "50");

    // A colour chosen in this run is stored; the font is not, since none was chosen.
    WhenModal([](QWidget* modal) {
        auto* colours = dynamic_cast<QColorDialog*>(modal);
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
        colours->accept();
    });
    dialog.Get<QPushButton>(314)->click();
    dialog.hide(); // shown to be clicked; now run as the modal dialog it is
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    XmlNode& watermark = *pdf.FindChild("Watermark");
    EXPECT_EQ(GetKey(watermark, "Text"), "[Title][Page] copy");
    EXPECT_EQ(GetKey(watermark, "Type"), "0");
    EXPECT_EQ(GetKey(watermark, "Rotation"), "50");
    EXPECT_EQ(GetKey(watermark, "Transparency"), "30");
    EXPECT_EQ(GetKey(watermark, "ApplyType"), "3");
    EXPECT_EQ(GetKey(watermark, "Font\\Color"), "#123456");
    EXPECT_EQ(GetKey(watermark, "Font\\Name"), "Liberation Serif");
    EXPECT_EQ(GetKey(watermark, "Font\\Size"), "20");
    // The placeholder texts of the interface replace the earlier copy, once.
    int copies = 0;
    for (const auto& child : watermark.Children())
        copies += XmlNamesEqual(child->GetName(), "WMPlaceHolders");
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(GetKey(watermark, "WMPlaceHolders\\WMTitle\\Caption"), "[Title]");
    EXPECT_EQ(GetKey(watermark, "WMPlaceHolders\\WMPages\\Caption"), "[Page]");
}

TEST(WatermarkDialogTest, AChosenFontIsStoredAndAPictureWatermarkUsesItsPath) {
    auto profile = Profile(R"(<PDF><Watermark Type="1" PictPath="/tmp/logo.png"/></PDF>)");
    XmlNode& pdf = *profile->GetRoot()->FindChild("PDF");
    CESWatermarkDlg dialog(PlainTexts(), pdf);
    EXPECT_TRUE(dialog.IsChecked(308));
    EXPECT_TRUE(dialog.Control(320)->isEnabled());
    EXPECT_FALSE(dialog.Control(309)->isEnabled());
    EXPECT_EQ(dialog.CurrentLook().font.family(), "Arial"); // no font stored: Arial, 10 points
    dialog.show();
    Click(dialog.Control(304));
    EXPECT_TRUE(dialog.Control(9)->isEnabled());
    WhenModal([](QWidget* modal) {
        auto* fonts = dynamic_cast<QFontDialog*>(modal);
        ASSERT_NE(fonts, nullptr);
        QFont chosen("DejaVu Sans", 36);
        chosen.setBold(true);
        chosen.setItalic(true);
        fonts->setCurrentFont(chosen);
        fonts->accept();
    });
    dialog.Get<QPushButton>(9)->click();
    dialog.hide(); // shown to be clicked; now run as the modal dialog it is
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    XmlNode& watermark = *pdf.FindChild("Watermark");
    EXPECT_EQ(GetKey(watermark, "Type"), "0");
    EXPECT_EQ(GetKey(watermark, "PictPath"), "/tmp/logo.png");
    EXPECT_EQ(GetKey(watermark, "Font\\Name"), "DejaVu Sans");
    EXPECT_EQ(GetKey(watermark, "Font\\Size"), "36");
    EXPECT_EQ(GetKey(watermark, "Font\\Weight"), "700");
    EXPECT_EQ(GetKey(watermark, "Font\\Flags"), "1");
    EXPECT_FALSE(watermark.FindChild("Font")->HasAttribute("Color"));
}

TEST(ReduceImDialogTest, StoresTheMethodAndTheSlidersValue) {
    auto profile =
        Profile(R"(<PDF><ReduceSize InterpolationMode="2" ResolutionReduction="47"/></PDF>)");
    XmlNode& pdf = *profile->GetRoot()->FindChild("PDF");
    CReduceImDialog dialog(PlainTexts(), pdf);
    EXPECT_EQ(dialog.SelectedData(282), 2);
    EXPECT_EQ(dialog.ControlText(286), "45"); // the nearest step of 5 from 10
    dialog.show();
    ChooseItem(dialog.Get<QComboBox>(282), "High-quality bicubic");
    auto* slider = dialog.Get<QSlider>(284);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    dialog.hide(); // shown to be clicked; now run as the modal dialog it is
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(GetKey(pdf, "ReduceSize\\InterpolationMode"), "4");
    EXPECT_EQ(GetKey(pdf, "ReduceSize\\ResolutionReduction"), "100");
}

} // namespace
} // namespace corvane::ui
