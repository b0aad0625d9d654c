#pragma once
// The plug-in's process-wide state: the About pages attached to their windows, and how many are
// open. Its texts are the installation's (InstalledInterfaceTexts).

#include <cstdint>

class QWidget;

namespace corvane::prn {

// WM_INITDIALOG attaches a new About page to `window` and initialises it; WM_DESTROY detaches
// and destroys the page attached to it, when there is one. Other messages do nothing.
void HandlePageMessage(QWidget* window, uint32_t message);

int OpenPageCount();

} // namespace corvane::prn
