/*
 * Lookup and editing rules for the key tree. compareNames upper-cases ASCII letters byte by byte,
 * so every lookup ignores case while stored names keep their spelling. Sub-keys stay sorted in
 * that order: each lookup, insert and removal binary-searches with lowerBound, and inserting at
 * the position found keeps the order. Values are searched linearly, so a replaced value keeps its
 * place and new ones go to the end. find walks the components that splitKeyPath produces down the
 * tree.
 */
#include "platform/registry/HiveTree.h"

#include <algorithm>

namespace corvane::registry {
namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Three-way comparison of the upper-case forms as unsigned bytes. When one name is a prefix of the
// other, the shorter comes first, so "ab" sorts before "ABC". "a" sorts before "_" because 'A' is
// below '_'.
int compareNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(upper(a[i]));
        const auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Returns the first sub-key not less than `name`. Callers still test it with sameName, because it
// may be a greater name or end().
auto lowerBound(std::vector<KeyNode>& keys, std::string_view name) {
    return std::lower_bound(
        keys.begin(), keys.end(), name,
        [](const KeyNode& k, std::string_view n) { return compareNames(k.name, n) < 0; });
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    return compareNames(a, b) == 0;
}
bool nameLess(std::string_view a, std::string_view b) {
    return compareNames(a, b) < 0;
}

KeyNode* KeyNode::findSubkey(std::string_view subName) {
    auto it = lowerBound(subkeys, subName);
    return (it != subkeys.end() && sameName(it->name, subName)) ? &*it : nullptr;
}

const KeyNode* KeyNode::findSubkey(std::string_view subName) const {
    return const_cast<KeyNode*>(this)->findSubkey(subName);
}

// Inserting into the vector moves the later sub-keys, so pointers or references from earlier
// lookups in this key may no longer be valid afterwards.
KeyNode& KeyNode::subkey(std::string_view subName, bool* created) {
    auto it = lowerBound(subkeys, subName);
    const bool exists = it != subkeys.end() && sameName(it->name, subName);
    if (created) *created = !exists;
    if (exists) return *it;
    KeyNode node;
    node.name = std::string(subName);
    return *subkeys.insert(it, std::move(node));
}

bool KeyNode::removeSubkey(std::string_view subName) {
    auto it = lowerBound(subkeys, subName);
    if (it == subkeys.end() || !sameName(it->name, subName)) return false;
    subkeys.erase(it);
    return true;
}

const RegValue* KeyNode::findValue(std::string_view valueName) const {
    for (const auto& [name, value] : values)
        if (sameName(name, valueName)) return &value;
    return nullptr;
}

// A value whose name matches is replaced in place and keeps its first spelling and position.
void KeyNode::setValue(std::string_view valueName, RegValue value) {
    for (auto& [name, existing] : values) {
        if (sameName(name, valueName)) {
            existing = std::move(value);
            return;
        }
    }
    values.emplace_back(std::string(valueName), std::move(value));
}

bool KeyNode::removeValue(std::string_view valueName) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const auto& v) { return sameName(v.first, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

KeyNode* KeyNode::find(const std::vector<std::string>& path) {
    KeyNode* node = this;
    for (const auto& part : path) {
        node = node->findSubkey(part);
        if (!node) return nullptr;
    }
    return node;
}

const KeyNode* KeyNode::find(const std::vector<std::string>& path) const {
    return const_cast<KeyNode*>(this)->find(path);
}

bool splitKeyPath(std::string_view path, std::vector<std::string>& components) {
    components.clear();
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        const auto part =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (part.empty() || part.size() > 255) return false;
        components.emplace_back(part);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

} // namespace corvane::registry
