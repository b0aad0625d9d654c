#pragma once
// The printer's property sheet and its plug-ins: a plug-in library registered for a printer
// exports AddPages, which hands the sheet its pages through the sheet's callback. The sheet then
// creates one page window per page and calls the page's dialog procedure with WM_INITDIALOG when
// the window is ready, and with WM_DESTROY before it goes. A page window is a QWidget (passed as
// void*), empty when the procedure first sees it; the procedure fills and sizes it.
//
// Plug-ins are registered under the printer's registry key, "PropertyPagePlugins": one string
// value per plug-in, named as the plug-in, holding the library's path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::vesk {

inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;

using PageWindow = void*;
using DialogProc = intptr_t (*)(PageWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Called by a plug-in once per page: the page's title, the plug-in's instance (its library
// handle, passed back unchanged), its dialog template and its dialog procedure.
using AddPageCallback = void (*)(void* context, const char16_t* title, void* instance, int templateId,
                                 DialogProc proc);
using AddPagesFunction = void (*)(void* context, AddPageCallback addPage, const char16_t* text);
inline constexpr const char* kAddPagesEntry = "AddPages";

inline constexpr const char* kPropertyPagePluginsKey = "PropertyPagePlugins";

// False when the printer is not registered or the value cannot be written.
bool registerPropertyPagePlugin(std::string_view printer, std::string_view name, std::string_view library);
bool unregisterPropertyPagePlugin(std::string_view printer, std::string_view name);
// The libraries registered for `printer`, in registration order; none when it has no entry.
std::vector<std::string> propertyPagePlugins(std::string_view printer);

} // namespace corvane::vesk
