#pragma once
// The handler's registration: the approval of the extension, the AppID, the class with its
// ProgIDs and type library, and the context-menu handler key for every file type (the handler
// filters by extension itself). Unregistration removes them again.

#include "platform/com/HResult.h"

#include <string>

namespace corvane::shellext {

inline constexpr char kApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
inline constexpr char kHandlerKey[] = "*\\ShellEx\\ContextMenuHandlers\\MSOContextMenuExt";

// E_ACCESSDENIED, with nothing else registered, when the approval cannot be written.
com::HRESULT RegisterShellExtension(const std::string& modulePath);
com::HRESULT UnregisterShellExtension();

} // namespace corvane::shellext
