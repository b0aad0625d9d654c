#pragma once
// The converters' questions as dialogs of this user interface, owned by the window that is
// active (the wizard or the progress dialog).

#include "CORVANE/converters/UserDialogs.h"
#include "CORVANE/ui/UiResources.h"

#include <memory>

namespace corvane::ui {

class DialogServices : public converters::UserDialogs {
public:
    // With `ui` the dialogs use those texts; without, the installation's (loaded when first
    // needed).
    explicit DialogServices(const UiResources* ui = nullptr) : ui_(ui) {}

    bool AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) override;
    bool AskPdfPasswords(bool askOpen, bool askPermissions, std::u16string& openPassword,
                         std::u16string& permissionsPassword) override;
    bool AskPageRange(std::u16string& rangeText,
                      const std::function<bool(std::u16string_view)>& acceptable) override;
    com::ComPtr<com::IDispatch> ChooseSheet(com::IDispatch* workbook) override;
    void ShowMessage(std::string_view messagePath, converters::MessageIcon icon) override;

private:
    const UiResources& Ui();

    const UiResources* ui_;
    std::unique_ptr<UiResources> installed_;
};

} // namespace corvane::ui
