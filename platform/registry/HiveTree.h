#pragma once
// The in-memory form of one hive: a tree of keys, each with its values. Key and value names keep
// the letter case they were created with and are compared without regard to case (ASCII letters).
// Sub-keys are kept in sorted order (which is the order enumeration reports); values in the order
// they were first set.

#include "platform/registry/RegistryTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::registry {

// Whether two names are equal without regard to ASCII letter case.
bool sameName(std::string_view a, std::string_view b);
// Orders names by their upper-case form.
bool nameLess(std::string_view a, std::string_view b);

struct KeyNode {
    std::string name;
    std::vector<KeyNode> subkeys;                         // sorted by nameLess
    std::vector<std::pair<std::string, RegValue>> values; // in the order first set

    KeyNode* findSubkey(std::string_view subName);
    const KeyNode* findSubkey(std::string_view subName) const;
    // The sub-key of that name, created when missing; `created` tells which happened.
    KeyNode& subkey(std::string_view subName, bool* created = nullptr);
    bool removeSubkey(std::string_view subName);

    const RegValue* findValue(std::string_view valueName) const;
    void setValue(std::string_view valueName, RegValue value);
    bool removeValue(std::string_view valueName);

    // The key at a path of components below this one, or nullptr.
    KeyNode* find(const std::vector<std::string>& path);
    const KeyNode* find(const std::vector<std::string>& path) const;

    bool operator==(const KeyNode&) const = default;
};

// Splits "A\B\C" into its components. A single leading or trailing backslash is allowed; an
// empty component in the middle, or one longer than 255 bytes, makes the path invalid.
bool splitKeyPath(std::string_view path, std::vector<std::string>& components);

} // namespace corvane::registry
