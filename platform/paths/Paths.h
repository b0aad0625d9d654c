#pragma once
// Where a deliverable finds itself and the machine-wide data, and how the backslash-joined paths
// that the system forms reach this platform's file system.
//
// The system joins path pieces with backslashes, exactly as its folders are described ("Data\",
// module folder + "data.dat", data root + "\"). Those texts stay as formed; nativePath() is the
// one place where they become a path of this platform, and every file-system call made with such
// a text goes through it.

#include <string>
#include <string_view>

namespace corvane::platform {

// Environment variable naming the machine-wide application-data folder (tests use a temporary one).
inline constexpr const char* kCommonAppDataVariable = "CORVANE_COMMON_APPDATA";

// The machine-wide application-data folder without a trailing separator: the folder named by
// CORVANE_COMMON_APPDATA when set, otherwise the XDG data home ($XDG_DATA_HOME, or
// $HOME/.local/share). Empty when none can be determined.
std::string commonAppDataFolder();

// The folder of the executable or shared library that holds `addressInModule`, ending with a
// separator ("/"). Empty when it cannot be determined.
std::string moduleFolderOf(const void* addressInModule);

// The file of the executable or shared library that holds `addressInModule` (absolute). Empty
// when it cannot be determined.
std::string modulePathOf(const void* addressInModule);

// The system's path text as a path of this platform: every backslash becomes a forward slash.
// (A backslash is therefore never part of a file name here.)
std::string nativePath(std::string_view systemPath);

// Whether the folder named by a system path exists.
bool folderExists(std::string_view systemPath);

} // namespace corvane::platform
