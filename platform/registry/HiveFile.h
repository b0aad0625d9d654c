#pragma once
// Where the hive files live and how they are read and changed.
//
// Each hive is one file in the registry folder: the folder named by CORVANE_REGISTRY_DIR, or
// otherwise $XDG_CONFIG_HOME/corvane/registry ($HOME/.config/corvane/registry). A change takes an
// exclusive lock on the hive's lock file, reads the hive, changes it and replaces the file with a
// new one (written to a temporary file, flushed to disk, renamed over the old one), so processes
// changing one hive at once lose nothing and a reader always sees a whole file. Reading takes no
// lock. A damaged hive file is never overwritten: reads and changes fail with ERROR_BADDB.

#include "platform/registry/HiveTree.h"
#include "platform/registry/RegistryTypes.h"

#include <functional>
#include <string>

namespace corvane::registry {

inline constexpr const char* kRegistryFolderVariable = "CORVANE_REGISTRY_DIR";

enum class Hive { LocalMachine, CurrentUser };

// The registry folder (without trailing separator); empty when none can be determined.
std::string registryFolder();
// The file holding a hive ("HKEY_LOCAL_MACHINE.hive" in the registry folder).
std::string hiveFilePath(Hive hive);

// Reads a hive. A missing file is an empty hive.
LSTATUS loadHive(Hive hive, KeyNode& root);

// Runs `change` on the hive under the hive's lock and writes the result when `change` returns
// ERROR_SUCCESS and sets its `changed` argument.
LSTATUS updateHive(Hive hive, const std::function<LSTATUS(KeyNode& root, bool& changed)>& change);

// What went wrong in the last failed call of this thread, with the file concerned
// ("/tmp/x/HKEY_LOCAL_MACHINE.hive: line 3: unknown value type \"qword\""); empty after success.
const std::string& lastErrorDetail();

} // namespace corvane::registry
