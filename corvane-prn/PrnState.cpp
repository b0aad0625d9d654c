/*
 * Keeps one About page object per page window in a process-wide map, with a count of the open
 * pages. The dialog's initialisation message creates the object and its destroy message deletes
 * it.
 */
#include "corvane-prn/PrnState.h"

#include "corvane-prn/CorvaneAbout.h"
#include "outside/vesk/PropertyPages.h"
#include "shared/preferences/InstalledTexts.h"

#include <map>
#include <memory>

namespace corvane::prn {

namespace {

std::map<QWidget*, std::unique_ptr<CCorvaneAbout>>& Pages() {
    static std::map<QWidget*, std::unique_ptr<CCorvaneAbout>> pages;
    return pages;
}

int openPages = 0;

} // namespace

void HandlePageMessage(QWidget* window, uint32_t message) {
    if (!window) return;
    if (message == vesk::WM_INITDIALOG) {
        auto page = std::make_unique<CCorvaneAbout>(window, InstalledInterfaceTexts(), LocalisationFolder());
        // The reference stays valid after the move below, because moving the unique_ptr into the
        // map leaves the page object where it is.
        CCorvaneAbout& attached = *page;
        Pages()[window] = std::move(page);
        ++openPages;
        attached.OnInitDialog();
    } else if (message == vesk::WM_DESTROY) {
        auto it = Pages().find(window);
        if (it == Pages().end()) return;
        Pages().erase(it);
        if (openPages > 0) --openPages;
    }
}

int OpenPageCount() {
    return openPages;
}

} // namespace corvane::prn
