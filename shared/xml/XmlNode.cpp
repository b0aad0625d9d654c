/*
 * Implements the tree node: name matching by case-folded code points, path lookup and creation
 * over slash- or backslash-separated components, lenient typed attribute reads, and the ownership
 * moves of children. Mutators mark the owning document modified through document_, which AddChild
 * and DetachChild keep consistent across a whole subtree; a node belonging to no document marks
 * nothing. Destruction and re-pointing of deep trees use explicit stacks instead of recursion,
 * while CopyXmlTree recurses once per level.
 */
#include "shared/xml/XmlNode.h"

#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"

#include <climits>

namespace corvane {

namespace {

// Lower-case form of one code point for name comparison: ASCII, Latin-1, Latin Extended-A and
// the basic Greek and Cyrillic alphabets. Other code points compare as they are.
char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Each capital pairs with the next code point, but the capitals' parity flips: they are even
    // up to 0x137 and in 0x14A–0x177, odd elsewhere. Trace: 0x100 is even where capitals are even,
    // giving 0x101; 0x139 is odd where capitals are odd, giving 0x13A; 0x101 matches neither and
    // stays. The listed code points have no pair here and stay as they are, and 0x178 pairs
    // outside the block with 0xFF.
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        bool upperIsEven = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        bool isEven = (c % 2) == 0;
        return isEven == upperIsEven ? c + 1 : c;
    }
    // Greek capitals map 32 up, skipping 0x3A2; Cyrillic 0x410–0x42F map 32 up and 0x400–0x40F map
    // 80 up, to 0x450–0x45F.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The folded code point at `i`, advancing past it. Ill-formed UTF-8 reads as U+FFFD.
char32_t nextFolded(std::string_view s, size_t& i) {
    return foldCase(platform::decodeUtf8(s, i));
}

// Three-way comparison of folded code points, each side decoded at its own pace, since equal
// letters can take different byte counts in the two strings. When one name runs out first it is
// the lesser: "ab" against "ABC" gives -1.
int compareNames(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = nextFolded(a, i);
        char32_t y = nextFolded(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

} // namespace

bool XmlNameLess::operator()(const std::string& a, const std::string& b) const {
    return compareNames(a, b) < 0;
}

bool XmlNamesEqual(std::string_view a, std::string_view b) {
    return compareNames(a, b) == 0;
}

// Scans one position past the end so that the final component is flushed; empty components from
// doubled, leading or trailing separators are dropped. Example: "\a//b/" gives {"a", "b"}, and ""
// or "///" gives none. The views point into `path`, which must outlive the result.
std::vector<std::string_view> SplitXmlPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

XmlNode::XmlNode(std::string name) : name_(std::move(name)) {}

XmlNode::~XmlNode() {
    // Destroys the subtree without recursion, so that any depth of nesting is safe.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        // The grandchildren move onto the stack before `node` is destroyed at the end of this
        // iteration.
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        // Clearing the moved-from slots leaves `node` with no children, so its own destructor
        // finds nothing to walk instead of reaching the empty pointers.
        node->children_.clear();
    }
}

// A node with no document, such as a detached subtree or a fresh copy, changes nothing here.
void XmlNode::MarkModified() {
    if (document_) document_->modified_ = true;
}

void XmlNode::SetDocumentRecursive(XmlDocument* document) {
    std::vector<XmlNode*> pending{this};
    while (!pending.empty()) {
        XmlNode* node = pending.back();
        pending.pop_back();
        node->document_ = document;
        for (auto& child : node->children_)
            pending.push_back(child.get());
    }
}

// Linear scan returning the first child that matches ignoring case, so of several children with
// the same name only the first can be reached by name.
XmlNode* XmlNode::FindChild(std::string_view name) const {
    for (const auto& child : children_)
        if (XmlNamesEqual(child->name_, name)) return child.get();
    return nullptr;
}

// A new child takes `name` as spelled, while a match keeps its own spelling; only the adding path
// marks the document modified.
XmlNode* XmlNode::FindOrAddChild(std::string_view name) {
    if (XmlNode* child = FindChild(name)) return child;
    return AddChild(std::make_unique<XmlNode>(std::string(name)));
}

// An empty path, or one of separators only, returns this node; the walk stops at the first missing
// component, so "a/x/b" with no "x" returns null.
XmlNode* XmlNode::FindPath(std::string_view path) {
    XmlNode* node = this;
    for (std::string_view part : SplitXmlPath(path)) {
        node = node->FindChild(part);
        if (!node) return nullptr;
    }
    return node;
}

// Creates each missing component in turn, so "a/b/c" under a childless node builds three nested
// nodes; the result is never null.
XmlNode* XmlNode::FindOrAddPath(std::string_view path) {
    XmlNode* node = this;
    for (std::string_view part : SplitXmlPath(path))
        node = node->FindOrAddChild(part);
    return node;
}

// The map's comparator makes this lookup ignore case; a missing attribute and an empty value both
// give "".
std::string XmlNode::GetAttribute(std::string_view name) const {
    auto it = attributes_.find(std::string(name));
    return it == attributes_.end() ? std::string() : it->second;
}

bool XmlNode::HasAttribute(std::string_view name) const {
    return attributes_.count(std::string(name)) != 0;
}

int XmlNode::GetAttributeInt(std::string_view name, int defaultValue) const {
    auto it = attributes_.find(std::string(name));
    if (it == attributes_.end()) return defaultValue;
    // Decimal conversion that reads what it can: leading blanks, an optional sign, then digits up
    // to the first other character. No digits give 0; values beyond int are clamped.
    const std::string& v = it->second;
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long value = 0;
    // Example: " -42abc" skips the blank, takes the sign, reads 42 and stops at 'a', giving -42;
    // "99999999999" stops growing at INT_MAX. Clamping after every digit keeps value below
    // limit*10+9, far inside long long, and a minus sign raises the limit by one so that INT_MIN
    // itself is reachable.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        value = value * 10 + (v[i] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

uint32_t XmlNode::GetAttributeColor(std::string_view name, uint32_t defaultValue) const {
    auto it = attributes_.find(std::string(name));
    if (it == attributes_.end()) return defaultValue;
    // "#RRGGBB" as a hexadecimal number; a value that does not start with "#" followed by a
    // hexadecimal digit (including "#" alone) reads as 0.
    const std::string& v = it->second;
    uint32_t rgb = 0;
    if (!v.empty() && v[0] == '#') {
        for (size_t i = 1; i < v.size(); ++i) {
            char c = v[i];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) break;
            rgb = (rgb << 4) | static_cast<uint32_t>(digit);
        }
    }
    // More than eight digits shift the high ones out. The bytes come back reversed: "#112233"
    // gives rgb 0x112233 and returns 0x332211, with red in the low byte.
    uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red | (green << 8) | (blue << 16);
}

// When the name already exists in another letter case, the value is replaced but the stored key
// keeps its first spelling, because insert_or_assign never replaces the key.
void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
    attributes_.insert_or_assign(std::string(name), std::string(value));
    MarkModified();
}

void XmlNode::SetText(std::string_view text) {
    text_ = text;
    MarkModified();
}

void XmlNode::SetName(std::string_view name) {
    name_ = name;
    MarkModified();
}

XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> node) {
    // A null node is ignored and marks nothing; otherwise the child joins this node's document,
    // which may be none.
    if (!node) return nullptr;
    XmlNode* added = node.get();
    added->parent_ = this;
    added->SetDocumentRecursive(document_);
    children_.push_back(std::move(node));
    MarkModified();
    return added;
}

// Matches by address only. The document is marked before the subtree is pointed at no document, so
// later edits to the detached subtree no longer mark it.
std::unique_ptr<XmlNode> XmlNode::DetachChild(XmlNode* node) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() != node) continue;
        std::unique_ptr<XmlNode> detached = std::move(*it);
        children_.erase(it);
        MarkModified();
        detached->parent_ = nullptr;
        detached->SetDocumentRecursive(nullptr);
        return detached;
    }
    return nullptr;
}

bool XmlNode::RemoveChild(XmlNode* node) {
    MarkModified();
    return DetachChild(node) != nullptr;
}

void XmlNode::RemoveAllChildren() {
    if (children_.empty()) return;
    // Moving the children out first keeps this node consistent while they are destroyed.
    std::vector<std::unique_ptr<XmlNode>> old = std::move(children_);
    children_.clear();
    MarkModified();
}

// The copy starts with no document, so its setters and AddChild mark nothing, and reading the
// attributes in map order reproduces the same unique names.
std::unique_ptr<XmlNode> CopyXmlTree(const XmlNode& node) {
    auto copy = std::make_unique<XmlNode>(node.GetName());
    for (const auto& [name, value] : node.GetAttributes())
        copy->SetAttribute(name, value);
    copy->SetText(node.GetText());
    for (const auto& child : node.Children())
        copy->AddChild(CopyXmlTree(*child));
    return copy;
}

} // namespace corvane
