#pragma once
// The interface texts of the installation a deliverable belongs to: the localisation archive its
// Data folder's preferences name. The preferences are read without being held open: they belong
// to the service, which writes them back.

#include "shared/data/ApplicationPaths.h"
#include "shared/data/InterfaceTexts.h"

#include <string>

namespace corvane {

// The localisation archive the preferences at `paths` name; empty when they cannot be read.
std::string InstalledLocalizationArchive(const ApplicationPaths& paths = ApplicationPaths::Instance());

// The texts of that archive, loaded on first use and kept for the life of the module (without
// readable preferences or archive every text is empty).
const InterfaceTexts& InstalledInterfaceTexts();

} // namespace corvane
