#pragma once
// The user's personal folders as the desktop names them (the XDG user directories).

#include <string>

namespace corvane::platform {

// The user's documents folder, created when missing: XDG_DOCUMENTS_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), with $HOME expanded; when that
// file does not name one, $HOME/Documents. No trailing separator. Empty when there is no home
// folder or the folder cannot be created.
std::string documentsFolder();

} // namespace corvane::platform
