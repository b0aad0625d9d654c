#pragma once
// The add-in's registration: its COM class (corvaneaddin.Connect) and type library, and one
// add-in key per host under the current user with LoadBehavior 3, so Word, Excel and PowerPoint
// load it at start. Unregistration removes both and the command bars the add-in built in every
// installed host version.

#include "platform/com/HResult.h"

#include <string>

namespace corvane::addin {

// E_ACCESSDENIED when an add-in key cannot be created (the keys of the hosts before it stay);
// otherwise the result of the class registration.
com::HRESULT RegisterAddin(const std::string& modulePath);
// The result of removing the class; the add-in keys and command bars go silently.
com::HRESULT UnregisterAddin();

// "Software\Microsoft\Office\<application>\Addins\corvaneaddin.Connect".
std::string AddinKeyOf(const char* application);

} // namespace corvane::addin
