/*
 * Implements RegKey over whole-hive loads and updates. locate maps a predefined key to a hive and
 * a path prefix. A RegKey keeps only that hive, that prefix (rootPath_), its full path and its
 * access bits, never a tree. Each read loads the hive afresh through loadHive and looks the key up
 * by path. Each change hands an edit to updateHive, which passes it the tree and gets back a
 * `changed` flag. Access bits are checked before any file work, and a path that no longer resolves
 * gives ERROR_KEY_DELETED.
 */
#include "platform/registry/RegKey.h"

namespace corvane::registry {
namespace {

// These are tested as bits of access_; a method goes ahead only when its bit is set.
constexpr REGSAM kQueryValue = 0x1;
constexpr REGSAM kSetValue = 0x2;
constexpr REGSAM kCreateSubKey = 0x4;
constexpr REGSAM kEnumerateSubKeys = 0x8;

struct RootLocation {
    Hive hive;
    std::vector<std::string> path;
};

// ClassesRoot is SOFTWARE\Classes in the LocalMachine hive, so keys opened through either root
// share one tree.
RootLocation locate(PredefinedKey root) {
    switch (root) {
    case PredefinedKey::ClassesRoot:
        return {Hive::LocalMachine, {"SOFTWARE", "Classes"}};
    case PredefinedKey::CurrentUser:
        return {Hive::CurrentUser, {}};
    case PredefinedKey::LocalMachine:
        break;
    }
    return {Hive::LocalMachine, {}};
}

// The node at `path`, created along the way when `path` is a predefined key's own location
// (HKEY_CLASSES_ROOT exists even before anything is registered under it).
KeyNode* findOrRoot(KeyNode& tree, const std::vector<std::string>& path,
                    const std::vector<std::string>& rootPath, bool create) {
    // Only the predefined key's own location is made on demand. Any other missing path returns
    // nullptr, and the caller reports it as deleted.
    if (KeyNode* node = tree.find(path)) return node;
    if (path != rootPath || !create) return nullptr;
    KeyNode* node = &tree;
    for (const auto& part : path)
        node = &node->subkey(part);
    return node;
}

// read returns this for a predefined key's location that the hive lacks, so reading it finds no
// values or sub-keys.
const KeyNode kEmptyKey;

} // namespace

LSTATUS RegKey::Open(PredefinedKey root, std::string_view subKey, REGSAM access) {
    auto where = locate(root);
    return openAt(where.hive, where.path, where.path, subKey, access, false, nullptr);
}

LSTATUS RegKey::Open(const RegKey& parent, std::string_view subKey, REGSAM access) {
    if (!parent.open_) return ERROR_INVALID_HANDLE;
    return openAt(parent.hive_, parent.path_, parent.rootPath_, subKey, access, false, nullptr);
}

LSTATUS RegKey::Create(PredefinedKey root, std::string_view subKey, REGSAM access, bool* created) {
    auto where = locate(root);
    return openAt(where.hive, where.path, where.path, subKey, access, true, created);
}

LSTATUS RegKey::Create(const RegKey& parent, std::string_view subKey, REGSAM access,
                       bool* created) {
    if (!parent.open_) return ERROR_INVALID_HANDLE;
    // The parent's access, not the new key's, decides whether a sub-key may be made under it.
    if (!(parent.access_ & kCreateSubKey)) return ERROR_ACCESS_DENIED;
    return openAt(parent.hive_, parent.path_, parent.rootPath_, subKey, access, true, created);
}

LSTATUS RegKey::openAt(Hive hive, std::vector<std::string> base, std::vector<std::string> rootPath,
                       std::string_view subKey, REGSAM access, bool create, bool* created) {
    // Because the key is closed first, any failure below leaves it closed.
    Close();
    std::vector<std::string> parts;
    if (!splitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    auto full = base;
    full.insert(full.end(), parts.begin(), parts.end());
    LSTATUS status;
    bool isNew = false;
    if (create) {
        status = updateHive(hive, [&](KeyNode& tree, bool& changed) {
            // A missing predefined root counts as a change, so that findOrRoot's creation of it is
            // written. `created` still stays false when subKey is empty.
            bool any = base == rootPath && !tree.find(base);
            KeyNode* node = findOrRoot(tree, base, rootPath, true);
            // base is a parent key's stored path; if it is gone from the file, that parent was
            // deleted meanwhile.
            if (!node) return ERROR_KEY_DELETED;
            for (const auto& part : parts) {
                bool made = false;
                node = &node->subkey(part, &made);
                any = any || made;
            }
            isNew = any && !parts.empty();
            changed = any;
            return ERROR_SUCCESS;
        });
    } else {
        KeyNode tree;
        status = loadHive(hive, tree);
        // Open(ClassesRoot, "") on a hive lacking SOFTWARE\Classes succeeds because full equals
        // rootPath. Open(parent, "X") gives ERROR_FILE_NOT_FOUND when the parent still exists but
        // X does not. It gives ERROR_KEY_DELETED when the parent itself is gone.
        if (status == ERROR_SUCCESS && !tree.find(full) && full != rootPath)
            status =
                (base == rootPath || tree.find(base)) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    }
    if (status != ERROR_SUCCESS) return status;
    if (created) *created = isNew;
    open_ = true;
    hive_ = hive;
    rootPath_ = std::move(rootPath);
    path_ = std::move(full);
    access_ = access;
    return ERROR_SUCCESS;
}

void RegKey::Close() {
    open_ = false;
    path_.clear();
    rootPath_.clear();
    access_ = 0;
}

std::string RegKey::Path() const {
    std::string out;
    for (const auto& part : path_) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

// `tree` belongs to the caller because `node` points into it; `node` is valid only while that tree
// lives.
LSTATUS RegKey::read(KeyNode& tree, const KeyNode*& node) const {
    node = nullptr;
    if (!open_) return ERROR_INVALID_HANDLE;
    if (const LSTATUS status = loadHive(hive_, tree); status != ERROR_SUCCESS) return status;
    node = tree.find(path_);
    if (!node && path_ == rootPath_) node = &kEmptyKey;
    return node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LSTATUS RegKey::change(REGSAM needed,
                       const std::function<LSTATUS(KeyNode& key, bool& changed)>& edit) {
    if (!open_) return ERROR_INVALID_HANDLE;
    // Every bit in `needed` must be granted.
    if ((access_ & needed) != needed) return ERROR_ACCESS_DENIED;
    return updateHive(hive_, [&](KeyNode& tree, bool& changed) {
        // The lookup runs inside updateHive, on the tree it passes, so the edit sees the hive as
        // it is at that moment.
        KeyNode* node = findOrRoot(tree, path_, rootPath_, true);
        if (!node) return ERROR_KEY_DELETED;
        return edit(*node, changed);
    });
}

LSTATUS RegKey::QueryValue(std::string_view name, RegValue& value) const {
    // A closed key skips this check, so read reports ERROR_INVALID_HANDLE rather than
    // ERROR_ACCESS_DENIED.
    if (open_ && !(access_ & kQueryValue)) return ERROR_ACCESS_DENIED;
    KeyNode tree;
    const KeyNode* node;
    if (const LSTATUS status = read(tree, node); status != ERROR_SUCCESS) return status;
    const RegValue* found = node->findValue(name);
    if (!found) return ERROR_FILE_NOT_FOUND;
    value = *found;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::QueryStringValue(std::string_view name, std::string& text) const {
    RegValue value;
    if (const LSTATUS status = QueryValue(name, value); status != ERROR_SUCCESS) return status;
    if (!value.isString()) return ERROR_UNSUPPORTED_TYPE;
    text = std::move(value.text);
    return ERROR_SUCCESS;
}

LSTATUS RegKey::QueryDWORDValue(std::string_view name, DWORD& number) const {
    RegValue value;
    if (const LSTATUS status = QueryValue(name, value); status != ERROR_SUCCESS) return status;
    if (value.type != REG_DWORD) return ERROR_UNSUPPORTED_TYPE;
    number = value.number;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::QueryBinaryValue(std::string_view name, std::vector<uint8_t>& bytes) const {
    RegValue value;
    if (const LSTATUS status = QueryValue(name, value); status != ERROR_SUCCESS) return status;
    if (value.type != REG_BINARY) return ERROR_UNSUPPORTED_TYPE;
    bytes = std::move(value.bytes);
    return ERROR_SUCCESS;
}

LSTATUS RegKey::SetValue(std::string_view name, const RegValue& value) {
    return change(kSetValue, [&](KeyNode& key, bool& changed) {
        const RegValue* old = key.findValue(name);
        // Writing an equal value reports no change; a different type or different data counts as
        // one.
        changed = !old || !(*old == value);
        if (changed) key.setValue(name, value);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegKey::SetStringValue(std::string_view name, std::string_view text, ValueType type) {
    // Only the two string types are accepted here; the factory itself does not check the type.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
    return SetValue(name, RegValue::String(std::string(text), type));
}

LSTATUS RegKey::SetDWORDValue(std::string_view name, DWORD number) {
    return SetValue(name, RegValue::Dword(number));
}

LSTATUS RegKey::SetBinaryValue(std::string_view name, const std::vector<uint8_t>& bytes) {
    return SetValue(name, RegValue::Binary(bytes));
}

LSTATUS RegKey::DeleteValue(std::string_view name) {
    return change(kSetValue, [&](KeyNode& key, bool& changed) {
        changed = key.removeValue(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegKey::DeleteSubKey(std::string_view subKey) {
    std::vector<std::string> parts;
    // An empty path has no last component to delete, so it is rejected before anything is touched.
    if (!splitKeyPath(subKey, parts) || parts.empty()) return ERROR_INVALID_PARAMETER;
    return change(kSetValue, [&](KeyNode& key, bool& changed) {
        // For A\B the parent is A below this key, and B is removed from it.
        const std::vector<std::string> parentPath(parts.begin(), parts.end() - 1);
        KeyNode* parent = key.find(parentPath);
        KeyNode* target = parent ? parent->findSubkey(parts.back()) : nullptr;
        if (!target) return ERROR_FILE_NOT_FOUND;
        // Values on the target do not block deletion; only sub-keys do.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        changed = parent->removeSubkey(parts.back());
        return ERROR_SUCCESS;
    });
}

LSTATUS RegKey::RecurseDeleteKey(std::string_view subKey) {
    std::vector<std::string> parts;
    if (!splitKeyPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
    return change(kSetValue, [&](KeyNode& key, bool& changed) {
        // An empty subKey clears this key's contents. It succeeds even when there was nothing to
        // clear, and then reports no change.
        if (parts.empty()) {
            changed = !key.subkeys.empty() || !key.values.empty();
            key.subkeys.clear();
            key.values.clear();
            return ERROR_SUCCESS;
        }
        const std::vector<std::string> parentPath(parts.begin(), parts.end() - 1);
        KeyNode* parent = key.find(parentPath);
        changed = parent && parent->removeSubkey(parts.back());
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Each call loads the hive again, so indexes refer to the file as it is now. A change by another
// process between calls can shift them.
LSTATUS RegKey::EnumKey(DWORD index, std::string& name) const {
    if (open_ && !(access_ & kEnumerateSubKeys)) return ERROR_ACCESS_DENIED;
    KeyNode tree;
    const KeyNode* node;
    if (const LSTATUS status = read(tree, node); status != ERROR_SUCCESS) return status;
    if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    name = node->subkeys[index].name;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::EnumValue(DWORD index, std::string& name, RegValue* value) const {
    if (open_ && !(access_ & kQueryValue)) return ERROR_ACCESS_DENIED;
    KeyNode tree;
    const KeyNode* node;
    if (const LSTATUS status = read(tree, node); status != ERROR_SUCCESS) return status;
    if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
    name = node->values[index].first;
    if (value) *value = node->values[index].second;
    return ERROR_SUCCESS;
}

LSTATUS RegKey::SubKeyNames(std::vector<std::string>& names) const {
    if (open_ && !(access_ & kEnumerateSubKeys)) return ERROR_ACCESS_DENIED;
    KeyNode tree;
    const KeyNode* node;
    if (const LSTATUS status = read(tree, node); status != ERROR_SUCCESS) return status;
    names.clear();
    for (const auto& sub : node->subkeys)
        names.push_back(sub.name);
    return ERROR_SUCCESS;
}

LSTATUS RegKey::ValueNames(std::vector<std::string>& names) const {
    if (open_ && !(access_ & kQueryValue)) return ERROR_ACCESS_DENIED;
    KeyNode tree;
    const KeyNode* node;
    if (const LSTATUS status = read(tree, node); status != ERROR_SUCCESS) return status;
    names.clear();
    for (const auto& value : node->values)
        names.push_back(value.first);
    return ERROR_SUCCESS;
}

// Create makes any missing keys along subKey before the value is set.
LSTATUS setStringValue(PredefinedKey root, std::string_view subKey, std::string_view name,
                       std::string_view text) {
    RegKey key;
    if (const LSTATUS status = key.Create(root, subKey, KEY_ALL_ACCESS); status != ERROR_SUCCESS)
        return status;
    return key.SetStringValue(name, text);
}

LSTATUS getStringValue(PredefinedKey root, std::string_view subKey, std::string_view name,
                       std::string& text) {
    RegKey key;
    if (const LSTATUS status = key.Open(root, subKey, KEY_READ); status != ERROR_SUCCESS)
        return status;
    return key.QueryStringValue(name, text);
}

// Opening the predefined key with an empty subKey succeeds even when its location is missing. If
// `subKey` here is also empty, RecurseDeleteKey clears everything below the predefined key.
LSTATUS deleteKeyTree(PredefinedKey root, std::string_view subKey) {
    RegKey key;
    if (const LSTATUS status = key.Open(root, {}, KEY_ALL_ACCESS); status != ERROR_SUCCESS)
        return status;
    return key.RecurseDeleteKey(subKey);
}

} // namespace corvane::registry
