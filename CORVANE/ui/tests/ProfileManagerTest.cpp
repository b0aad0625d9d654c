// The profile manager: copying, renaming and removing profiles, and the rules for built-in
// profiles and names.

#include "CORVANE/ui/controls/UIListCtrl.h"
#include "CORVANE/ui/dialogs/ProfManagerDialog.h"
#include "CORVANE/ui/tests/UiTestSupport.h"
#include "shared/profile/ProfileStore.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

using test::PlainTexts;
using test::WhenModal;

struct StoreFixture {
    StoreFixture() {
        store.Load(dir.write("profiles.xml", R"(<Profiles Act="4">
              <Profile ID="0" Caption="" RO="1"><MSO/><PDF/></Profile>
              <Profile ID="1" Caption="" RO="1"><MSO/><PDF/></Profile>
              <Profile ID="4" Caption="Letters" RO="0"><MSO/><PDF Quality="33"/></Profile>
            </Profiles>)")
                       .string());
    }
    corvane::test::TempDir dir;
    ProfileStore store;
};

QTreeWidgetItem* Row(CProfManagerDialog& dialog, const QString& text) {
    auto rows = dialog.List()->findItems(text, Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.front();
}

// Answers the profile name dialog: types `name`, and presses Enter when OK is enabled (reporting
// whether it was), else Escape.
void AnswerName(const QString& name, bool* okEnabled = nullptr) {
    WhenModal([name, okEnabled](QWidget* modal) {
        auto* edit = static_cast<QLineEdit*>(modal->focusWidget());
        edit->selectAll();
        QTest::keyClicks(edit, name);
        bool enabled = modal->findChild<QPushButton*>("1")->isEnabled();
        if (okEnabled) *okEnabled = enabled;
        QTest::keyClick(edit, enabled ? Qt::Key_Return : Qt::Key_Escape);
    });
}

TEST(ProfileManagerTest, ButtonsFollowTheSelectedProfile) {
    StoreFixture f;
    CProfManagerDialog dialog(PlainTexts(), f.store, 4);
    // The rows are the profiles in store order, with their shown names; the current one selected.
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "Standard");
    EXPECT_EQ(dialog.List()->currentItem()->text(0), "Letters");
    EXPECT_TRUE(dialog.Control(233)->isEnabled());
    EXPECT_TRUE(dialog.Control(234)->isEnabled());
    dialog.List()->setCurrentItem(Row(dialog, "High quality"));
    EXPECT_TRUE(dialog.Control(236)->isEnabled());
    EXPECT_FALSE(dialog.Control(233)->isEnabled()); // a built-in profile cannot be renamed
    EXPECT_FALSE(dialog.Control(234)->isEnabled()); // nor removed
    dialog.List()->clearSelection();
    EXPECT_FALSE(dialog.Control(236)->isEnabled());
    dialog.RemoveSelected(); // without a selection nothing happens
    EXPECT_FALSE(dialog.Changed());
}

TEST(ProfileManagerTest, ACopyNeedsANameNoRowHasWithCaseMattering) {
    StoreFixture f;
    CProfManagerDialog dialog(PlainTexts(), f.store, 4);
    dialog.List()->setCurrentItem(Row(dialog, "Letters"));
    bool enabled = true;
    AnswerName("Letters", &enabled);
    dialog.Get<QPushButton>(236)->click();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(dialog.Changed());
    AnswerName("   ", &enabled); // a blank name is no name
    dialog.Get<QPushButton>(236)->click();
    EXPECT_FALSE(enabled);
    AnswerName("letters", &enabled);
    dialog.Get<QPushButton>(236)->click();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(dialog.Changed());
    QTreeWidgetItem* row = Row(dialog, "letters");
    ASSERT_NE(row, nullptr);
    XmlNode* copy = f.store.Find(CUIListCtrl::ItemData(row));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAttribute("RO"), "0");
    EXPECT_EQ(ProfileId(*copy), 2); // the smallest unused id
    EXPECT_EQ(copy->FindChild("PDF")->GetAttribute("Quality"), "33");
}

TEST(ProfileManagerTest, RenameAndRemoveUserProfilesOnly) {
    StoreFixture f;
    CProfManagerDialog dialog(PlainTexts(), f.store, 4);
    dialog.List()->setCurrentItem(Row(dialog, "Letters"));
    bool enabled = true;
    AnswerName("Standard", &enabled); // a built-in's name is taken
    dialog.Get<QPushButton>(233)->click();
    EXPECT_FALSE(enabled);
    AnswerName("Mail");
    dialog.Get<QPushButton>(233)->click();
    EXPECT_EQ(f.store.Find(4)->GetAttribute("Caption"), "Mail");
    EXPECT_NE(Row(dialog, "Mail"), nullptr);
    // Removing the last profile of one's own leaves the built-in ones; no question is asked.
    dialog.List()->setCurrentItem(Row(dialog, "Mail"));
    dialog.Get<QPushButton>(234)->click();
    EXPECT_EQ(f.store.Find(4), nullptr);
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(f.store.Root().Children().size(), 2u);
    EXPECT_TRUE(dialog.Changed());
    // A built-in profile stays, whatever is asked.
    dialog.List()->setCurrentItem(Row(dialog, "Standard"));
    dialog.RemoveSelected();
    EXPECT_NE(f.store.Find(0), nullptr);
}

TEST(ProfileManagerTest, TheKeyboardReachesEveryCommand) {
    StoreFixture f;
    CProfManagerDialog dialog(PlainTexts(), f.store, 4);
    WhenModal([&f](QWidget* modal) {
        // The list has the focus first; Alt+M presses Remove (as a mnemonic does, after the
        // button has shown itself pressed), Enter closes.
        QTest::keyClick(modal, Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&f] { return f.store.Find(4) == nullptr; }, 2000));
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(f.store.Find(4), nullptr);
}

} // namespace
} // namespace corvane::ui
