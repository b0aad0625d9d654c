#pragma once
// The text form of a hive file.
//
//     corvane-registry-hive 1
//     [SOFTWARE\Classes\CLSID\{...}]
//     @=sz:"VeskNotify Class"
//     "DpiX"=dword:600
//     "Data"=binary:0a1b2c
//     "Path"=expand_sz:"%HOME%\\bin"
//
// The first line names the format. A key line holds the key's path below the hive root between
// brackets ("[]" is the root); "%", control characters and a trailing "]" inside it are written as
// "%XX". Each value line belongs to the key line above it: a quoted name ("@" for the default
// value), "=", a type and its data. Quoted texts escape "\\", "\"" and control characters ("\n",
// "\t", "\xHH"). Every key is written, empty ones too, parents before children.

#include "platform/registry/HiveTree.h"

#include <string>
#include <string_view>

namespace corvane::registry {

inline constexpr std::string_view kHiveHeader = "corvane-registry-hive 1";

std::string serializeHive(const KeyNode& root);

// Parses a hive file's text into `root`. On failure returns false and says why in `error`
// ("line 7: value line before any key line").
bool parseHive(std::string_view text, KeyNode& root, std::string& error);

} // namespace corvane::registry
