// Every dialog and wizard page with the English interface texts and the skin: each text fits
// its control, every control lies inside its dialog, and the mnemonics of a dialog differ.

#include "CORVANE/converters/ProfileSession.h"
#include "CORVANE/ui/controls/CheckBox.h"
#include "CORVANE/ui/controls/SlideBarCtrlEx.h"
#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "CORVANE/ui/skin/ActiveSkin.h"
#include "CORVANE/ui/tools/DialogCatalog.h"
#include "CORVANE/ui/wizard/WizardDlg.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace corvane::ui {
namespace {

// Reads the whole file unchanged in binary mode and returns it as a single string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The installed texts and skin, as the build lays them out.
const UiResources& InstalledUi() {
    // Built once on first use and never deleted, so both tests share one instance that lives until
    // the program ends.
    static const UiResources* ui =
        new UiResources(std::string(CORVANE_DATA_FOLDER) + "/interface.dat",
                        std::string(CORVANE_DATA_FOLDER) + "/Interface/skin.xml");
    return *ui;
}

// Strips mnemonic markers but keeps a doubled "&" as one literal "&": the pairs are parked as
// "\x01" so remove('&') cannot take them, e.g. "Save && &Close" becomes "Save & Close".
QString Plain(QString text) {
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text;
}

// What does not fit in one control: empty when everything does.
std::string Overflow(QWidget* widget) {
    // Each control kind is measured its own way; a kind that is not listed always reports that its
    // text fits.
    QFontMetrics metrics(widget->font());
    const QRect room = widget->contentsRect();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) return {};
        // Wrapped at the label's contents width, with a height of 10000 so the text is never cut
        // while measuring; both the needed width and the needed height must fit.
        QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                            Qt::TextWordWrap | Qt::TextShowMnemonic, label->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            return "label needs " + std::to_string(needed.width()) + "x" +
                   std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
                   std::to_string(room.height());
        return {};
    }
    if (auto* box = dynamic_cast<CCheckBox*>(widget)) {
        int needed = box->TextOffset() + metrics.horizontalAdvance(Plain(box->text()));
        if (needed > widget->width()) return "check box needs " + std::to_string(needed);
        return {};
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The 8 pixels are room for the button's frame around the plain text.
        int needed = metrics.horizontalAdvance(Plain(button->text())) + 8;
        if (needed > widget->width()) return "button needs " + std::to_string(needed);
        return {};
    }
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // Leaves room for the arrow: the style's scroll bar width plus 10 pixels, added to the
        // width of each item.
        const int arrow = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10;
        for (int i = 0; i < list->count(); ++i) {
            int needed = metrics.horizontalAdvance(list->itemText(i)) + arrow;
            if (needed > widget->width())
                return "item " + list->itemText(i).toStdString() + " needs " +
                       std::to_string(needed);
        }
        return {};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // Group boxes fall through to the final return, so only an oversized title is reported.
        int needed = metrics.horizontalAdvance(group->title()) + 16;
        if (needed > widget->width()) return "group box needs " + std::to_string(needed);
    }
    return {};
}

// Doubled "&"s are removed first, then the character after the first remaining "&" is returned in
// lower case, so Alt+P and Alt+p count as the same key; without a marker, or with "&" as the last
// character, it returns a null QChar.
QChar MnemonicOf(const QString& text) {
    QString single = text;
    single.replace("&&", "");
    int at = single.indexOf('&');
    return at >= 0 && at + 1 < single.size() ? single[at + 1].toLower() : QChar();
}

// Only children whose object name parses as an integer count as controls, and hidden ones are
// skipped; each control must lie inside its direct parent, which in the wizard is a page rather
// than the top window.
void CheckDialog(const QString& name, QWidget* top) {
    std::map<QChar, QString> mnemonics;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // The controls of the templates (named by their ids), as far as they are shown.
        bool control = false;
        widget->objectName().toInt(&control);
        if (!control || !widget->isVisibleTo(top)) continue;
        const std::string where = name.toStdString() + "/" + widget->objectName().toStdString();
        EXPECT_EQ(Overflow(widget), "") << where << " " << widget->metaObject()->className();
        // Inside the window that holds it (a page inside the wizard's pages).
        QRect area = widget->parentWidget()->rect();
        EXPECT_TRUE(area.contains(widget->geometry())) << where << " lies outside its dialog";
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        QChar key = MnemonicOf(text);
        if (key.isNull()) continue;
        // emplace keeps the first text for a key, so a clash reports both texts that use the same
        // Alt key.
        auto [it, added] = mnemonics.emplace(key, text);
        EXPECT_TRUE(added) << name.toStdString() << ": Alt+" << QString(key).toStdString()
                           << " in \"" << text.toStdString() << "\" and \""
                           << it->second.toStdString() << "\"";
    }
}

TEST(LayoutTest, EveryTextFitsAndEveryMnemonicIsUnique) {
    corvane::test::TempDir registry;
    // Settings are read from an empty temporary folder while the test runs.
    corvane::test::ScopedEnv noService("CORVANE_REGISTRY_DIR", registry.path().string());
    ASSERT_NE(InstalledUi().GetSkin(), nullptr) << "the built skin is missing";
    converters::ProfileSession profiles;
    profiles.LoadText(ReadFile(std::string(CORVANE_DATA_FOLDER) + "/profiles.xml"));
    DialogCatalog catalog(InstalledUi(), profiles);
    int checked = 0;
    for (const CatalogShot& shot : catalog.Shots()) {
        // prepare runs before the checks so that a shot's state is set up before it is measured.
        if (shot.prepare) shot.prepare();
        if (!dynamic_cast<InterfaceDialog*>(shot.widget))
            continue; // message boxes lay themselves out
        CheckDialog(shot.name, shot.widget);
        ++checked;
    }
    // A lower bound on the dialogs checked, so a catalog that yields too few dialogs cannot pass.
    EXPECT_GE(checked, 18);
}

TEST(LayoutTest, ExplorerBarItemsAreShownWhole) {
    corvane::test::TempDir registry;
    corvane::test::ScopedEnv noService("CORVANE_REGISTRY_DIR", registry.path().string());
    converters::ProfileSession profiles;
    profiles.LoadText(ReadFile(std::string(CORVANE_DATA_FOLDER) + "/profiles.xml"));
    // With the third argument true, the first shot is the wizard, which holds the explorer bar.
    DialogCatalog catalog(InstalledUi(), profiles, true);
    auto* wizard = dynamic_cast<CWizardDlg*>(catalog.Shots().front().widget);
    ASSERT_NE(wizard, nullptr);
    CSlideBarCtrlEx* bar = wizard->ExplorerBar();
    EXPECT_EQ(bar->geometry(), wizard->Control(201)->geometry()); // "Width" is cut to the frame
    EXPECT_EQ(bar->ScrollMaximum(), 0) << "the bar should not need to scroll in the wizard";
    for (int g = 0; g < bar->GroupCount(); ++g) {
        const auto& group = bar->Description().groups[g];
        const SlideBarFont& headerFont =
            bar->Description().fonts.at(group.expandedHeader.normalFont);
        EXPECT_LE(QFontMetrics(headerFont.font).horizontalAdvance(group.caption),
                  bar->HeaderCaptionRect(g).width())
            << group.caption.toStdString() << " is cut";
        for (int i = 0; i < static_cast<int>(group.items.size()); ++i) {
            const SlideBarFont& font = bar->Description().fonts.at(group.items[i].normalFont);
            // Equality, not at most: an item's text rectangle as wide as its whole text shows that
            // no part of the caption was cut off.
            EXPECT_EQ(bar->ItemTextRect(g, i).width(),
                      QFontMetrics(font.font).horizontalAdvance(group.items[i].caption))
                << group.items[i].caption.toStdString() << " is cut";
        }
    }
}

} // namespace
} // namespace corvane::ui
