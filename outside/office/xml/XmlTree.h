#pragma once
// The parts of an Office package as element trees. Element and attribute names carry a short,
// fixed prefix for each namespace the hosts read ("w:p", "r:id", "a:blip"), whatever prefix the
// file declared, and the strict namespaces (purl.oclc.org) read as their transitional twins, so
// readers compare plain names. Names of other namespaces are "{uri}local".
//
// Markup-compatibility blocks are resolved while parsing: of an mc:AlternateContent the first
// mc:Choice whose required namespaces are all understood (see kUnderstood) stands in its place,
// otherwise its mc:Fallback.
//
// Nothing in a part is trusted: document type declarations (and with them entities) are refused,
// and the nesting depth, the element count and the text size are limited; a part that breaks a
// limit or is not well-formed fails with XmlError.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office::xml {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Attribute {
    std::string name;
    std::string value;
};

class Element {
public:
    std::string name;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
    // The character data directly inside the element (all of its pieces, joined).
    std::string text;

    // The local part of the name, after the prefix.
    std::string_view localName() const;

    const std::string* attribute(std::string_view attributeName) const;
    // The attribute's value, or `fallback` when it is absent.
    std::string_view attr(std::string_view attributeName, std::string_view fallback = {}) const;
    bool has(std::string_view attributeName) const { return attribute(attributeName) != nullptr; }
    // An integer attribute; nothing when absent or not a whole number.
    std::optional<long long> attrInt(std::string_view attributeName) const;
    std::optional<double> attrReal(std::string_view attributeName) const;

    // The first child of that name, or null.
    const Element* child(std::string_view childName) const;
    // A child's attribute, e.g. childAttr("w:sz", "w:val"); nothing when either is absent.
    const std::string* childAttr(std::string_view childName, std::string_view attributeName) const;
    // The first descendant of that name (depth first), or null.
    const Element* find(std::string_view descendantName) const;
    // Calls `visit` for every descendant of that name, depth first, in document order.
    template <class F> void forEach(std::string_view descendantName, F&& visit) const {
        for (const Element& c : children) {
            if (c.name == descendantName) visit(c);
            c.forEach(descendantName, visit);
        }
    }
};

struct Limits {
    size_t maxDepth = 256;
    size_t maxElements = 20'000'000;
    size_t maxTextBytes = 256u << 20;
};

// Parses one part (UTF-8 with or without a byte-order mark, or UTF-16 as the XML declaration or
// the first bytes tell). `what` names the part in error texts.
Element parse(std::string_view bytes, std::string_view what = "part", const Limits& limits = {});

// A WordprocessingML on/off value (w:b, w:i, ...): present with no value or "1", "true", "on"
// is on; "0", "false", "off", "none" is off. `element` may be null (then `absent`).
bool onOff(const Element* element, bool absent = false, std::string_view valueName = "w:val");

// The prefix names are the hosts' vocabulary: the namespace URI each canonical prefix stands for.
std::string_view namespaceOf(std::string_view prefix);

} // namespace corvane::office::xml
