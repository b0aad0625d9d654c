/*
 * Builds the import page of one host application from a table of rows, each pairing a drop-down
 * list with its label, a caption name and a profile attribute. The same table gives both the
 * caption entries handed to InterfaceDialog and the lists whose changes are written back. The
 * subclasses differ only in template, entry path, application name and rows. LoadProfile must come
 * first, since Store does nothing while no profile is set, and loading_ keeps the selections made
 * during a load from being written back.
 */
#include "CORVANE/ui/dialogs/ImportSettings.h"

#include "CORVANE/ui/dialogs/ProfileKeys.h"

#include <QComboBox>

namespace corvane::ui {

namespace {

const std::string kDialogs = "MainSettings\\Application\\Dialogs\\";

} // namespace

// Each row yields two caption entries with the same name, one for the list and one for its label,
// so Word's eight rows give sixteen entries.
std::vector<ControlName> CImportSettings::Names(const std::vector<Row>& rows) {
    std::vector<ControlName> names;
    for (const Row& row : rows) {
        names.push_back({row.list, row.name});
        names.push_back({row.label, row.name}); // the label shows the list's caption
    }
    return names;
}

CImportSettings::CImportSettings(const UiResources& ui, QWidget* parent)
    : CImportSettings(ui, 209, kDialogs + "ImportSettings", "Word",
                      {{211, 224, "PropsCombo", "Info"},
                       {214, 350, "SecurityCombo", "Security"},
                       {217, 226, "PagesCombo", "Pages"},
                       {218, 227, "TOCCombo", "TOC"},
                       {212, 228, "LinksCombo", "Links"},
                       {216, 229, "CommentsCombo", "Comments"},
                       {213, 230, "FormCombo", "Forms"},
                       {215, 231, "AdditionalCombo", "Other"}},
                      parent) {}

CImportSettings::CImportSettings(const UiResources& ui, int templateId, std::string entryPath,
                                 std::string_view application, std::vector<Row> rows,
                                 QWidget* parent)
    : InterfaceDialog(ui, templateId, std::move(entryPath), Names(rows), parent),
      application_(application), rows_(std::move(rows)) {
    for (const Row& row : rows_) {
        auto* list = Get<QComboBox>(row.list);
        // A row whose list the template lacks gets no change handler.
        if (!list) continue;
        // The row is captured by value, so each handler stores its own attribute.
        connect(list, &QComboBox::currentIndexChanged, this, [this, row](int) {
            if (!loading_) Store(row);
        });
    }
}

CExcISDialog::CExcISDialog(const UiResources& ui, QWidget* parent)
    : CImportSettings(ui, 228, kDialogs + "ImportSettingsE", "Excel",
                      {{211, 224, "PropsCombo", "Info"},
                       {214, 350, "SecurityCombo", "Security"},
                       {217, 226, "PagesCombo", "Pages"},
                       {212, 228, "LinksCombo", "Links"},
                       {216, 229, "CommentsCombo", "Comments"},
                       {213, 230, "FormCombo", "Forms"},
                       {215, 231, "AdditionalCombo", "Other"}},
                      parent) {}

CPPISDialog::CPPISDialog(const UiResources& ui, QWidget* parent)
    : CImportSettings(ui, 229, kDialogs + "ImportSettingsPP", "PowerPoint",
                      {{211, 224, "PropsCombo", "Info"},
                       {214, 350, "SecurityCombo", "Security"},
                       {217, 226, "PagesCombo", "Pages"},
                       {212, 228, "LinksCombo", "Links"},
                       {216, 229, "CommentsCombo", "Comments"},
                       {215, 231, "AdditionalCombo", "Other"}},
                      parent) {}

void CImportSettings::LoadProfile(XmlNode& profile) {
    profile_ = &profile;
    // SelectData fires currentIndexChanged; the flag stops those handlers from writing the values
    // just read back into the profile.
    loading_ = true;
    for (const Row& row : rows_)
        SelectData(row.list,
                   GetKeyInt(profile, "MSO\\" + application_ + "\\" + std::string(row.attribute)));
    loading_ = false;
}

// A linear search over the rows; 0 for an attribute the page leaves out, such as "TOC" on Excel's
// page.
int CImportSettings::ListOf(std::string_view attribute) const {
    for (const Row& row : rows_)
        if (row.attribute == attribute) return row.list;
    return 0;
}

void CImportSettings::Store(const Row& row) {
    // A list without items (its entry has none) writes nothing.
    int value = SelectedData(row.list);
    if (!profile_ || value < 0) return;
    SetKeyInt(*profile_, "MSO\\" + application_ + "\\" + std::string(row.attribute), value);
}

// Kept in step with MakeImportSettingsPage: 1 gives Excel's template 228, 2 PowerPoint's 229, and
// any other value Word's 209.
int ImportSettingsTemplate(int hostKind) {
    return hostKind == 1 ? 228 : hostKind == 2 ? 229 : 209;
}

std::unique_ptr<CImportSettings> MakeImportSettingsPage(int hostKind, const UiResources& ui,
                                                        QWidget* parent) {
    if (hostKind == 1) return std::make_unique<CExcISDialog>(ui, parent);
    if (hostKind == 2) return std::make_unique<CPPISDialog>(ui, parent);
    return std::make_unique<CImportSettings>(ui, parent);
}

} // namespace corvane::ui
