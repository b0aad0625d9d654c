#pragma once
// The Office host's window: the application's menu bar and visible toolbars built from its
// command bars, and the pages of the open document. Choosing a control raises its click event
// (for every control sharing its Tag), as the application does.

#include "outside/office/addins/HostedApplication.h"

#include <QMainWindow>

namespace corvane::office::window {

class HostWindow : public QMainWindow {
public:
    HostWindow(com::ComPtr<HostedApplication> application, std::vector<QImage> pages,
               QString documentName);

    // Rebuilds the menu bar and toolbars from the command bars as they stand.
    void RebuildCommandBars();

    // Clicks the first control whose caption matches (letter case and "&" ignored): the click
    // event's result, or none when there is no such control.
    std::optional<com::HRESULT> ClickCaption(const std::u16string& caption);

    // Clicks a control as a person does; a failure is shown in a message box.
    void ClickControl(const std::shared_ptr<CommandBarControl>& control);

private:
    com::HRESULT Click(const std::shared_ptr<CommandBarControl>& control);

    com::ComPtr<HostedApplication> application_;
};

} // namespace corvane::office::window
