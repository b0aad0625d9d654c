#include "corvane-prn/PrnState.h"

#include "corvane-prn/CorvaneAbout.h"
#include "outside/vesk/PropertyPages.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/preferences/Preferences.h"

#include <map>
#include <memory>
#include <mutex>

namespace corvane::prn {

namespace {

std::map<QWidget*, std::unique_ptr<CCorvaneAbout>>& Pages() {
    static std::map<QWidget*, std::unique_ptr<CCorvaneAbout>> pages;
    return pages;
}

int openPages = 0;

} // namespace

const InterfaceTexts& Texts() {
    static std::once_flag once;
    static std::unique_ptr<InterfaceTexts> texts;
    std::call_once(once, [] {
        std::string archive;
        try {
            const ApplicationPaths& paths = ApplicationPaths::Instance();
            XmlDocument preferences;
            preferences.Load(paths.DataFolder() + "preferences.dat");
            if (preferences.GetRoot()) archive = paths.Resolve(preferences.GetValue(prefkeys::kLocalization));
        } catch (const std::exception&) {
        }
        texts = std::make_unique<InterfaceTexts>(archive);
    });
    return *texts;
}

void HandlePageMessage(QWidget* window, uint32_t message) {
    if (!window) return;
    if (message == vesk::WM_INITDIALOG) {
        auto page = std::make_unique<CCorvaneAbout>(window, Texts(), LocalisationFolder());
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
