/*
 * Lets the user copy, rename and remove conversion profiles held in a ProfileStore, shown in a
 * one-column list whose rows carry each profile's id. Every command finds its profile by looking
 * up the selected row's id in the store, edits the store, then updates the list and sets changed_.
 * The buttons and the context menu share the same handlers, because a menu entry just clicks its
 * button. Names are asked through AskProfileName, which refuses blank names and names some row
 * already shows.
 */
#include "CORVANE/ui/dialogs/ProfManagerDialog.h"

#include "CORVANE/ui/controls/UIListCtrl.h"
#include "CORVANE/ui/controls/UIMenu.h"
#include "CORVANE/ui/dialogs/InputTextDialog.h"
#include "shared/profile/ProfileStore.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace corvane::ui {

namespace {

constexpr int kList = 232;
constexpr int kNew = 236;
constexpr int kRename = 233;
constexpr int kRemove = 234;

} // namespace

bool IsBuiltInProfile(const XmlNode& profile) {
    // Only the exact attribute value "1" marks a profile as built in; an absent attribute or any
    // other value does not.
    return profile.GetAttribute("RO") == "1";
}

std::optional<QString> AskProfileName(const UiResources& ui, QWidget* parent,
                                      const QString& initial,
                                      std::function<bool(const QString&)> taken) {
    // Blankness is judged on the trimmed name, but the taken check gets the name as typed, so " A"
    // is not compared as "A". The same check serves as both the live and the final validator.
    auto acceptable = [taken](const QString& name) {
        return !name.trimmed().isEmpty() && !(taken && taken(name));
    };
    CInputTextDialog dialog(ui, "MainSettings\\Application\\Dialogs\\ProfileDialog", initial, false,
                            TextValidator{acceptable, acceptable}, parent);
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.Text();
}

CProfManagerDialog::CProfManagerDialog(const UiResources& ui, ProfileStore& store, int currentId,
                                       QWidget* parent)
    : InterfaceDialog(ui, 211, "MainSettings\\Application\\Dialogs\\ProfileManager",
                      {{235, "PMListCaption"},
                       {kNew, "PMButtonNew"},
                       {kRename, "PMButtonRename"},
                       {kRemove, "PMButtonRemove"},
                       {IDOK, "CaptionClose"}},
                      parent),
      store_(store) {
    CUIListCtrl* list = List();
    // One column without a title, as wide as the list less a vertical scroll bar.
    list->setHeaderHidden(true);
    list->setColumnCount(1);
    // The column fills the list's inner width less a vertical scroll bar, so no horizontal bar
    // appears when one shows; stretching the last section keeps the column filling the header
    // later.
    list->setColumnWidth(0, list->width() - 2 * list->frameWidth() -
                                style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    list->header()->setStretchLastSection(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const auto& profile : store_.Root().Children()) {
        QTreeWidgetItem* row = AddRow(*profile);
        // The working copy's row is made current and scrolled into view; when no id matches,
        // nothing starts selected and the buttons start disabled.
        if (ProfileId(*profile) == currentId) {
            list->setCurrentItem(row);
            list->scrollToItem(row);
        }
    }
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMenu(at); });
    connect(Get<QPushButton>(kNew), &QPushButton::clicked, this, [this] { CopySelected(); });
    connect(Get<QPushButton>(kRename), &QPushButton::clicked, this, [this] { RenameSelected(); });
    connect(Get<QPushButton>(kRemove), &QPushButton::clicked, this, [this] { RemoveSelected(); });
    UpdateButtons();
}

CUIListCtrl* CProfManagerDialog::List() const {
    return Get<CUIListCtrl>(kList);
}

QTreeWidgetItem* CProfManagerDialog::AddRow(const XmlNode& profile) {
    auto* row = new QTreeWidgetItem(List());
    row->setText(0, QString::fromStdString(ProfileCaption(profile, Ui().Texts())));
    // The tooltip repeats the caption so that a name wider than the column can still be read.
    row->setToolTip(0, row->text(0));
    // The row stores the profile id, the key SelectedProfile uses to find the profile in the
    // store.
    CUIListCtrl::SetItemData(row, ProfileId(profile));
    return row;
}

XmlNode* CProfManagerDialog::SelectedProfile() const {
    QList<QTreeWidgetItem*> selected = List()->selectedItems();
    if (selected.isEmpty()) return nullptr;
    // Only the first selected row counts.
    return store_.Find(CUIListCtrl::ItemData(selected.front()));
}

void CProfManagerDialog::UpdateButtons() {
    XmlNode* profile = SelectedProfile();
    EnableControl(kNew, profile != nullptr);
    EnableControl(kRename, profile && !IsBuiltInProfile(*profile));
    EnableControl(kRemove, profile && !IsBuiltInProfile(*profile));
}

std::optional<QString> CProfManagerDialog::AskName(const QString& initial) {
    return AskProfileName(Ui(), this, initial, [this](const QString& name) {
        // Names are compared exactly with every row's caption, the selected profile's own
        // included. A rename to the unchanged name is therefore refused, and so is a copy that
        // keeps the original's name.
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->text(0) == name) return true;
        return false;
    });
}

void CProfManagerDialog::CopySelected() {
    XmlNode* profile = SelectedProfile();
    if (!profile) return;
    auto name = AskName(QString::fromStdString(ProfileCaption(*profile, Ui().Texts())));
    if (!name) return;
    changed_ = true;
    // The copy is made in the store first and then given its caption, so its new row shows the new
    // name and becomes current.
    XmlNode& copy = store_.Copy(*profile);
    copy.SetAttribute("Caption", name->toStdString());
    QTreeWidgetItem* row = AddRow(copy);
    List()->setCurrentItem(row);
}

void CProfManagerDialog::RenameSelected() {
    XmlNode* profile = SelectedProfile();
    if (!profile) return;
    auto name = AskName(QString::fromStdString(ProfileCaption(*profile, Ui().Texts())));
    if (!name) return;
    changed_ = true;
    if (IsBuiltInProfile(*profile)) return;
    profile->SetAttribute("Caption", name->toStdString());
    List()->selectedItems().front()->setText(0, *name);
}

void CProfManagerDialog::RemoveSelected() {
    XmlNode* profile = SelectedProfile();
    if (!profile || IsBuiltInProfile(*profile)) return;
    QTreeWidgetItem* row = List()->selectedItems().front();
    // The profile leaves the store before its row is deleted; deleting the item also takes it out
    // of the tree, and the buttons are updated because the selection has changed.
    store_.Root().RemoveChild(profile);
    changed_ = true;
    delete row;
    UpdateButtons();
}

void CProfManagerDialog::ShowMenu(const QPoint& at) {
    if (!SelectedProfile()) return;
    CUIMenu menu(Ui().GetSkin(), this);
    // The entries copy each button's caption and enabled state, and triggering one clicks its
    // button, so menu and buttons share one path; a separator follows the copy command.
    for (int id : {kNew, kRename, kRemove}) {
        QAction* action = menu.addAction(ControlText(id));
        action->setEnabled(Control(id)->isEnabled());
        connect(action, &QAction::triggered, this, [this, id] { Get<QPushButton>(id)->click(); });
        if (id == kNew) menu.addSeparator();
    }
    // The position arrives in viewport coordinates and is mapped to the screen for exec.
    menu.exec(List()->viewport()->mapToGlobal(at));
}

} // namespace corvane::ui
