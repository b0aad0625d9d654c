// corvane-prn, the plug-in of the virtual printer's property sheet: AddPages hands the sheet the
// About page, whose dialog procedure builds a CCorvaneAbout into the page window when it is
// initialised and takes it away when the window is destroyed.

#include "corvane-prn/CorvaneAbout.h"
#include "corvane-prn/PrnState.h"
#include "outside/vesk/PropertyPages.h"
#include "platform/text/Utf16.h"
#include "shared/preferences/InstalledTexts.h"

#define CORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace corvane;

namespace {

// The module's instance as the sheet passes it back: an address inside this library.
void ModuleAnchor() {}

} // namespace

CORVANE_EXPORT intptr_t AboutPageProc(vesk::PageWindow window, uint32_t message, uintptr_t, intptr_t) {
    prn::HandlePageMessage(static_cast<QWidget*>(window), message);
    return 0;
}

CORVANE_EXPORT void AddPages(void* context, vesk::AddPageCallback addPage, const char16_t*) {
    if (!addPage) return;
    const std::u16string title =
        platform::toUtf16(InstalledInterfaceTexts().Lookup("MainSettings\\PrinterPages\\AboutPage\\Caption"));
    addPage(context, title.c_str(), reinterpret_cast<void*>(&ModuleAnchor), prn::kAboutTemplateId,
            &AboutPageProc);
}
