#pragma once
// Helpers of the user-interface tests: the installed interface texts, and acting on a modal
// dialog the code under test opens (as a user would: typing, clicking, pressing keys).

#include "CORVANE/ui/UiResources.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace corvane::ui::test {

// The English interface texts of data/interface.xml, without a skin.
const UiResources& PlainTexts();

// Runs `action` on the next modal dialog that opens after this call (message boxes and file
// dialogs included), from the event loop that dialog runs. Fails the test when none opens within
// `timeoutMs`.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// The visible text of every label, button, check box and group box of `widget`, for asserting
// what a user sees.
std::string VisibleTexts(QWidget* widget);

// Types `path` into the file name of a file dialog and presses Enter.
void ChooseFile(QWidget* fileDialog, const QString& path);

// Clicks a button of a message box by its standard role (QMessageBox::Ok, Yes, ...).
void ClickMessageButton(QWidget* box, int standardButton);

} // namespace corvane::ui::test
