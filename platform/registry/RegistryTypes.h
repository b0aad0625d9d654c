#pragma once
// Result codes, value types, roots and access rights of the registry: the values are those of the
// platform the system was designed against, so callers test the same numbers.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::registry {

using LSTATUS = int32_t;
using DWORD = uint32_t;

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_OUTOFMEMORY = 14;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_BADDB = 1009;       // the hive file is damaged
inline constexpr LSTATUS ERROR_CANTREAD = 1012;    // the hive file cannot be read
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;   // the hive file cannot be written
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018; // the open key was deleted meanwhile
inline constexpr LSTATUS ERROR_UNSUPPORTED_TYPE = 1630;

// A short English text for a result code ("The system cannot find the file specified.").
const char* describeStatus(LSTATUS status);

enum ValueType : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// One value: text for REG_SZ/REG_EXPAND_SZ (UTF-8), number for REG_DWORD, bytes for REG_BINARY.
struct RegValue {
    ValueType type = REG_NONE;
    std::string text;
    DWORD number = 0;
    std::vector<uint8_t> bytes;

    static RegValue String(std::string text, ValueType type = REG_SZ);
    static RegValue Dword(DWORD number);
    static RegValue Binary(std::vector<uint8_t> bytes);
    bool isString() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    bool operator==(const RegValue&) const = default;
};

// The predefined keys. HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
enum class PredefinedKey { ClassesRoot, LocalMachine, CurrentUser };
inline constexpr PredefinedKey HKEY_CLASSES_ROOT = PredefinedKey::ClassesRoot;
inline constexpr PredefinedKey HKEY_LOCAL_MACHINE = PredefinedKey::LocalMachine;
inline constexpr PredefinedKey HKEY_CURRENT_USER = PredefinedKey::CurrentUser;

// Access asked for when opening a key; writing through a key opened for reading is refused.
using REGSAM = DWORD;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

} // namespace corvane::registry
