#pragma once
// Page 1 of the wizard: the import settings of the host application. One drop-down list per
// kind of structure (document properties, passwords, pages, tables of contents, links, notes,
// form fields, headers and footers); each choice is stored at once as an integer attribute of
// the profile's element of the application ("MSO\Word", "MSO\Excel", "MSO\PowerPoint").
// CImportSettings is Word's page; CExcISDialog and CPPISDialog are Excel's and PowerPoint's,
// which leave out the lists their applications do not have.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

namespace corvane::ui {

class CImportSettings : public InterfaceDialog {
public:
    CImportSettings(const UiResources& ui, QWidget* parent = nullptr);

    // Shows the settings of `profile` (the working copy the page edits from now on).
    void LoadProfile(XmlNode& profile);
    // The list of an attribute ("Info", "Pages", ...); none when the page has no such list.
    int ListOf(std::string_view attribute) const;

protected:
    struct Row {
        int list;
        int label;
        std::string_view name;
        std::string_view attribute;
    };
    CImportSettings(const UiResources& ui, int templateId, std::string entryPath,
                    std::string_view application, std::vector<Row> rows, QWidget* parent);

private:
    static std::vector<ControlName> Names(const std::vector<Row>& rows);
    void Store(const Row& row);

    std::string application_;
    std::vector<Row> rows_;
    XmlNode* profile_ = nullptr;
    bool loading_ = false;
};

class CExcISDialog : public CImportSettings {
public:
    explicit CExcISDialog(const UiResources& ui, QWidget* parent = nullptr);
};

class CPPISDialog : public CImportSettings {
public:
    explicit CPPISDialog(const UiResources& ui, QWidget* parent = nullptr);
};

// The import page of a host kind (0 Word, 1 Excel, 2 PowerPoint; others Word).
std::unique_ptr<CImportSettings> MakeImportSettingsPage(int hostKind, const UiResources& ui,
                                                        QWidget* parent);
// Its template id: 209, 228 or 229.
int ImportSettingsTemplate(int hostKind);

} // namespace corvane::ui
