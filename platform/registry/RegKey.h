#pragma once
// An open registry key: the registry stand-in's interface for callers.
//
//     RegKey printers;
//     if (printers.Open(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers")
//         == ERROR_SUCCESS) { std::string name; for (DWORD i = 0; printers.EnumKey(i, name) ==
//         ERROR_SUCCESS; ++i) ... }
//
// Paths are backslash-separated, names compare without regard to ASCII letter case, texts are
// UTF-8. Every call reads the hive file afresh (so changes by other processes are seen) and every
// change is written at once (see HiveFile.h). A key deleted while open answers ERROR_KEY_DELETED.
// Failures return the platform's error codes; lastErrorDetail() in HiveFile.h says more about
// file errors (ERROR_BADDB names the damaged file and line).

#include "platform/registry/HiveFile.h"
#include "platform/registry/RegistryTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::registry {

class RegKey {
public:
    RegKey() = default;

    // Opens an existing key; ERROR_FILE_NOT_FOUND when there is none. An empty `subKey` opens the
    // root (or parent) itself.
    LSTATUS Open(PredefinedKey root, std::string_view subKey, REGSAM access = KEY_READ);
    LSTATUS Open(const RegKey& parent, std::string_view subKey, REGSAM access = KEY_READ);
    // Opens a key, creating it and its missing parents first. `created` tells whether it was new.
    LSTATUS Create(PredefinedKey root, std::string_view subKey, REGSAM access = KEY_ALL_ACCESS,
                   bool* created = nullptr);
    LSTATUS Create(const RegKey& parent, std::string_view subKey, REGSAM access = KEY_ALL_ACCESS,
                   bool* created = nullptr);
    void Close();
    bool IsOpen() const { return open_; }
    // The key's path below its hive, for messages ("SOFTWARE\Classes\AppID").
    std::string Path() const;

    // Reading values. The empty name is the key's default value. ERROR_FILE_NOT_FOUND when the
    // value is missing, ERROR_UNSUPPORTED_TYPE when it has another type.
    LSTATUS QueryValue(std::string_view name, RegValue& value) const;
    LSTATUS QueryStringValue(std::string_view name,
                             std::string& text) const; // REG_SZ, REG_EXPAND_SZ
    LSTATUS QueryDWORDValue(std::string_view name, DWORD& number) const;
    LSTATUS QueryBinaryValue(std::string_view name, std::vector<uint8_t>& bytes) const;

    // Writing values (replacing one of the same name, whatever its type).
    LSTATUS SetValue(std::string_view name, const RegValue& value);
    LSTATUS SetStringValue(std::string_view name, std::string_view text, ValueType type = REG_SZ);
    LSTATUS SetDWORDValue(std::string_view name, DWORD number);
    LSTATUS SetBinaryValue(std::string_view name, const std::vector<uint8_t>& bytes);
    LSTATUS DeleteValue(std::string_view name);

    // Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED when it has some).
    LSTATUS DeleteSubKey(std::string_view subKey);
    // Deletes a sub-key with everything below it; with an empty `subKey`, everything below this
    // key (its sub-keys and values) while the key itself stays.
    LSTATUS RecurseDeleteKey(std::string_view subKey);

    // Enumeration by index from 0: sub-keys in sorted order, values in the order they were first
    // set. ERROR_NO_MORE_ITEMS past the end.
    LSTATUS EnumKey(DWORD index, std::string& name) const;
    LSTATUS EnumValue(DWORD index, std::string& name, RegValue* value = nullptr) const;
    LSTATUS SubKeyNames(std::vector<std::string>& names) const;
    LSTATUS ValueNames(std::vector<std::string>& names) const;

private:
    LSTATUS openAt(Hive hive, std::vector<std::string> base, std::vector<std::string> rootPath,
                   std::string_view subKey, REGSAM access, bool create, bool* created);
    // Reads the hive and finds this key in it.
    LSTATUS read(KeyNode& tree, const KeyNode*& node) const;
    // Changes this key under the hive's lock.
    LSTATUS change(REGSAM needed, const std::function<LSTATUS(KeyNode& key, bool& changed)>& edit);

    bool open_ = false;
    Hive hive_ = Hive::LocalMachine;
    std::vector<std::string> rootPath_; // the predefined key's own path in its hive (HKCR)
    std::vector<std::string> path_;     // the key's full path in its hive
    REGSAM access_ = 0;
};

// One-call helpers for registration code: the key is created when writing.
LSTATUS setStringValue(PredefinedKey root, std::string_view subKey, std::string_view name,
                       std::string_view text);
LSTATUS getStringValue(PredefinedKey root, std::string_view subKey, std::string_view name,
                       std::string& text);
// Deletes a key and everything below it; ERROR_FILE_NOT_FOUND when there is none.
LSTATUS deleteKeyTree(PredefinedKey root, std::string_view subKey);

} // namespace corvane::registry
