/*
 * Parses XML bytes with expat into an in-memory Element tree and offers lookups over it. Each
 * callback forwards to one Parser. The Parser keeps a stack of open elements above a synthetic
 * root, the prefix declarations in scope, and running counts checked against the caller's Limits.
 * The first failure stops expat and becomes an XmlError. Names are rewritten to a fixed prefix for
 * known namespaces, whatever prefix the document declared. mc:AlternateContent is resolved during
 * parsing, so the tree holds only the chosen branch.
 */
#include "outside/office/xml/XmlTree.h"

#include <expat.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace corvane::office::xml {
namespace {

struct KnownNamespace {
    std::string_view uri;
    std::string_view prefix;
};

// Transitional and strict URIs of the namespaces the hosts read, with their fixed prefixes.
constexpr std::array kNamespaces = {
    KnownNamespace{"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    KnownNamespace{"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    KnownNamespace{"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    KnownNamespace{"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    KnownNamespace{"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    KnownNamespace{"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    KnownNamespace{"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    KnownNamespace{"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    KnownNamespace{"http://schemas.openxmlformats.org/drawingml/2006/chart", "c"},
    KnownNamespace{"http://purl.oclc.org/ooxml/drawingml/chart", "c"},
    KnownNamespace{"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "xdr"},
    KnownNamespace{"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", "xdr"},
    KnownNamespace{"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "x"},
    KnownNamespace{"http://purl.oclc.org/ooxml/spreadsheetml/main", "x"},
    KnownNamespace{"http://schemas.openxmlformats.org/presentationml/2006/main", "p"},
    KnownNamespace{"http://purl.oclc.org/ooxml/presentationml/main", "p"},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
                   "ep"},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/extendedProperties", "ep"},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", "cup"},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/customProperties", "cup"},
    KnownNamespace{"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", "vt"},
    KnownNamespace{"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes", "vt"},
    KnownNamespace{"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
    KnownNamespace{"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
    KnownNamespace{"http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
                   "cp"},
    KnownNamespace{"http://purl.org/dc/elements/1.1/", "dc"},
    KnownNamespace{"http://purl.org/dc/terms/", "dcterms"},
    KnownNamespace{"http://www.w3.org/2001/XMLSchema-instance", "xsi"},
    KnownNamespace{"http://www.w3.org/XML/1998/namespace", "xml"},
    KnownNamespace{"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    KnownNamespace{"urn:schemas-microsoft-com:vml", "v"},
    KnownNamespace{"urn:schemas-microsoft-com:office:office", "o"},
    KnownNamespace{"urn:schemas-microsoft-com:office:word", "w10"},
    KnownNamespace{"urn:schemas-microsoft-com:office:excel", "xv"},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "wps"},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", "wpg"},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", "wp14"},
    KnownNamespace{"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    KnownNamespace{"http://schemas.microsoft.com/office/drawing/2010/main", "a14"},
    KnownNamespace{"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main", "x14"},
    KnownNamespace{"http://schemas.microsoft.com/office/powerpoint/2010/main", "p14"},
    KnownNamespace{"http://schemas.microsoft.com/office/2006/encryption", "enc"},
    KnownNamespace{"http://schemas.microsoft.com/office/2006/keyEncryptor/password", "pke"},
};

// Namespaces whose content the hosts can read in place of a fallback.
constexpr std::array<std::string_view, 16> kUnderstood = {
    "w", "r", "a", "wp", "pic", "wps", "wpg", "wp14", "w14", "a14", "v", "o", "w10", "m", "x", "p"};

// Searches linearly and returns the first match. An unknown or empty URI gives an empty view,
// which canonicalName turns into the braced form. Transitional and strict URIs share a prefix, so
// both spellings of a paragraph become "w:p".
std::string_view prefixFor(std::string_view uri) {
    for (const auto& ns : kNamespaces)
        if (ns.uri == uri) return ns.prefix;
    return {};
}

// Passed to XML_ParserCreateNS, so expat reports a namespaced name as URI, this byte, then the
// local name. The byte can't occur in well-formed XML 1.0, so the first one found splits the name.
constexpr char kSeparator = '\x01';

// "uri<sep>local" (or "local") as the canonical name.
std::string canonicalName(const char* expatName) {
    // A name without the separator is unqualified, like the unprefixed Requires attribute, and is
    // kept as given.
    const char* sep = std::strchr(expatName, kSeparator);
    if (!sep) return expatName;
    std::string_view uri(expatName, static_cast<size_t>(sep - expatName));
    std::string_view local(sep + 1);
    std::string_view prefix = prefixFor(uri);
    std::string out;
    if (!prefix.empty()) {
        out.reserve(prefix.size() + 1 + local.size());
        out.append(prefix).append(":").append(local);
    } else {
        // An unknown URI gives "{uri}local", e.g. urn:x with local y gives "{urn:x}y"; the braces
        // keep it from matching any prefixed name.
        out.reserve(uri.size() + 2 + local.size());
        out.append("{").append(uri).append("}").append(local);
    }
    return out;
}

// Holds the state shared by the expat callbacks for one parse. The stack holds the open elements
// with the synthetic root at the bottom. elements and textBytes count the whole document,
// attribute values included.
struct Parser {
    XML_Parser expat = nullptr;
    Limits limits;
    std::string what;
    std::vector<Element> stack;
    std::vector<std::pair<std::string, std::string>> declared; // prefix -> uri, innermost last
    size_t elements = 0;
    size_t textBytes = 0;
    std::string failure;

    // Stopping without resume makes the running XML_Parse return an error, which parse() reports
    // with this text. Later calls keep the first message.
    void fail(std::string text) {
        if (failure.empty()) failure = std::move(text);
        XML_StopParser(expat, XML_FALSE);
    }

    // Whether every prefix listed in an mc:Choice's Requires is understood.
    bool understood(std::string_view required) const {
        size_t at = 0;
        bool any = false;
        while (at < required.size()) {
            size_t end = required.find(' ', at);
            if (end == std::string_view::npos) end = required.size();
            std::string_view prefix = required.substr(at, end - at);
            at = end + 1;
            if (prefix.empty()) continue;
            any = true;
            std::string_view uri;
            for (auto it = declared.rbegin(); it != declared.rend(); ++it)
                if (it->first == prefix) {
                    uri = it->second;
                    break;
                }
            std::string_view canonical = prefixFor(uri);
            bool ok = false;
            for (std::string_view u : kUnderstood)
                if (u == canonical) ok = true;
            if (!ok) return false;
        }
        return any;
    }

    // Counts and depth are checked before the element is built, and the depth test includes the
    // synthetic root. expat reports an element's own namespace declarations before its start, so
    // prefixes declared on an mc:Choice itself can be resolved.
    void start(const char* name, const char** atts) {
        if (++elements > limits.maxElements) return fail("too many elements");
        if (stack.size() >= limits.maxDepth) return fail("elements nested too deeply");
        Element e;
        e.name = canonicalName(name);
        for (size_t i = 0; atts[i]; i += 2) {
            Attribute a{canonicalName(atts[i]), atts[i + 1]};
            textBytes += a.value.size();
            e.attributes.push_back(std::move(a));
        }
        if (textBytes > limits.maxTextBytes) return fail("too much text");
        // The verdict is stored as an extra "understood" attribute now, while the declarations in
        // scope are known, because end() picks the branch after they are gone.
        if (e.name == "mc:Choice") {
            const std::string* req = e.attribute("Requires");
            e.attributes.push_back({"understood", req && understood(*req) ? "1" : "0"});
        }
        stack.push_back(std::move(e));
    }

    void end() {
        // The synthetic root has no end tag, and this guard keeps it from ever being popped.
        if (stack.size() < 2) return; // the root stays on the stack
        Element done = std::move(stack.back());
        stack.pop_back();
        // An element with children keeps no text, so whitespace between child elements is dropped
        // and only leaf elements carry text.
        if (!done.children.empty()) done.text.clear();
        Element& parent = stack.back();
        // The wrapper itself never enters the tree. The children of the first understood Choice in
        // document order, else of the Fallback, are copied into the parent where the wrapper
        // stood. With neither, nothing is added.
        if (done.name == "mc:AlternateContent") {
            const Element* chosen = nullptr;
            for (const Element& c : done.children)
                if (c.name == "mc:Choice" && c.attr("understood") == "1") {
                    chosen = &c;
                    break;
                }
            if (!chosen) chosen = done.child("mc:Fallback");
            if (chosen)
                for (const Element& c : chosen->children)
                    parent.children.push_back(c);
            return;
        }
        parent.children.push_back(std::move(done));
    }

    // expat may split one text node over several calls, hence the append. The count shares its
    // budget with attribute values.
    void characters(const char* s, int len) {
        if (stack.empty()) return;
        textBytes += static_cast<size_t>(len);
        if (textBytes > limits.maxTextBytes) return fail("too much text");
        stack.back().text.append(s, static_cast<size_t>(len));
    }
};

extern "C" {
static void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    static_cast<Parser*>(data)->start(name, atts);
}
static void OnEnd(void* data, const XML_Char*) {
    static_cast<Parser*>(data)->end();
}
static void OnText(void* data, const XML_Char* s, int len) {
    static_cast<Parser*>(data)->characters(s, len);
}
// A default-namespace declaration arrives with a null prefix, and xmlns="" arrives with a null
// URI; both are stored as empty strings.
static void OnNamespaceStart(void* data, const XML_Char* prefix, const XML_Char* uri) {
    auto* p = static_cast<Parser*>(data);
    p->declared.emplace_back(prefix ? prefix : "", uri ? uri : "");
}
static void OnNamespaceEnd(void* data, const XML_Char* prefix) {
    auto* p = static_cast<Parser*>(data);
    std::string_view name = prefix ? prefix : "";
    // Removes the innermost entry for the prefix; std::next(it).base() is the forward iterator to
    // the same element.
    for (auto it = p->declared.rbegin(); it != p->declared.rend(); ++it)
        if (it->first == name) {
            p->declared.erase(std::next(it).base());
            break;
        }
}
// Any DOCTYPE stops the parse, so the document can declare no entities.
static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Parser*>(data)->fail("document type declarations are not allowed");
}
}

} // namespace

// Takes what follows the last ':' or the last '}', whichever comes later. "w:p" gives "p", and
// "{urn:x}y" gives "y" even though the URI holds a colon.
std::string_view Element::localName() const {
    size_t colon = name.rfind(':');
    size_t brace = name.rfind('}');
    size_t at = colon == std::string::npos ? 0 : colon + 1;
    if (brace != std::string::npos && brace + 1 > at) at = brace + 1;
    return std::string_view(name).substr(at);
}

// Names are compared in canonical form, so callers pass "w:val" for prefixed attributes and the
// bare name for unprefixed ones.
const std::string* Element::attribute(std::string_view attributeName) const {
    for (const Attribute& a : attributes)
        if (a.name == attributeName) return &a.value;
    return nullptr;
}

// A present but empty attribute returns empty, not the fallback.
std::string_view Element::attr(std::string_view attributeName, std::string_view fallback) const {
    const std::string* v = attribute(attributeName);
    return v ? std::string_view(*v) : fallback;
}

// Leading spaces and one '+' are stripped because from_chars accepts neither. from_chars stops at
// the first non-digit, so "12.0" or "12pt" gives 12. Only input with no leading integer, or one
// out of range, goes on to attrReal.
std::optional<long long> Element::attrInt(std::string_view attributeName) const {
    const std::string* v = attribute(attributeName);
    if (!v) return std::nullopt;
    std::string_view s = *v;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long out = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data()) {
        // Some writers store whole numbers as decimals ("12.0").
        if (auto r = attrReal(attributeName)) return static_cast<long long>(*r);
        return std::nullopt;
    }
    return out;
}

std::optional<double> Element::attrReal(std::string_view attributeName) const {
    const std::string* v = attribute(attributeName);
    if (!v || v->empty()) return std::nullopt;
    char* end = nullptr;
    double out = std::strtod(v->c_str(), &end);
    if (end == v->c_str()) return std::nullopt;
    // NaN fails out == out, and the 1e15 bound rejects infinities and keeps values well inside
    // long long. strtod skips leading whitespace and ignores trailing text.
    if (!(out == out) || out > 1e15 || out < -1e15) return std::nullopt;
    return out;
}

const Element* Element::child(std::string_view childName) const {
    for (const Element& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

const std::string* Element::childAttr(std::string_view childName,
                                      std::string_view attributeName) const {
    const Element* c = child(childName);
    return c ? c->attribute(attributeName) : nullptr;
}

// Searches depth-first: a child's whole subtree is searched before its next sibling, so the first
// match in document order wins. The element itself is not tested.
const Element* Element::find(std::string_view descendantName) const {
    for (const Element& c : children) {
        if (c.name == descendantName) return &c;
        if (const Element* f = c.find(descendantName)) return f;
    }
    return nullptr;
}

Element parse(std::string_view bytes, std::string_view what, const Limits& limits) {
    Parser p;
    p.limits = limits;
    p.what = what;
    p.expat = XML_ParserCreateNS(nullptr, kSeparator);
    if (!p.expat) throw XmlError("out of memory parsing " + std::string(what));
    // Frees the expat parser on every exit, including the throws below.
    struct Free {
        XML_Parser e;
        ~Free() { XML_ParserFree(e); }
    } freeLater{p.expat};
    XML_SetUserData(p.expat, &p);
    XML_SetElementHandler(p.expat, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p.expat, OnText);
    XML_SetNamespaceDeclHandler(p.expat, OnNamespaceStart, OnNamespaceEnd);
    XML_SetStartDoctypeDeclHandler(p.expat, OnDoctype);
    XML_SetParamEntityParsing(p.expat, XML_PARAM_ENTITY_PARSING_NEVER);
    // A synthetic root collects the document element, so end() can always append to a parent.
    p.stack.emplace_back();

    // Input is fed in 1 MiB pieces because XML_Parse takes an int length, and the final piece is
    // flagged last. Empty input still makes one call with last set, which expat rejects.
    constexpr size_t kChunk = 1 << 20;
    size_t at = 0;
    do {
        size_t n = std::min(kChunk, bytes.size() - at);
        bool last = at + n == bytes.size();
        if (XML_Parse(p.expat, bytes.data() + at, static_cast<int>(n), last) == XML_STATUS_ERROR) {
            // A stop from fail() also surfaces as XML_STATUS_ERROR, so the recorded message is
            // preferred over expat's own.
            if (!p.failure.empty())
                throw XmlError(std::string(what) + ": " + p.failure);
            throw XmlError(std::string(what) + " is not well-formed XML (" +
                           XML_ErrorString(XML_GetErrorCode(p.expat)) + " at line " +
                           std::to_string(XML_GetCurrentLineNumber(p.expat)) + ")");
        }
        at += n;
    } while (at < bytes.size());
    if (!p.failure.empty()) throw XmlError(std::string(what) + ": " + p.failure);
    // The synthetic root must hold exactly one child. An mc:AlternateContent as the document
    // element splices zero or several children into the root and fails here.
    if (p.stack.size() != 1 || p.stack.front().children.size() != 1)
        throw XmlError(std::string(what) + " has no document element");
    return std::move(p.stack.front().children.front());
}

// Follows the on/off convention. A missing element gives absent, an element without the value
// attribute gives true, and only "0", "false", "off" or "none" give false. E.g. with "w:val",
// <w:b/> is true and <w:b w:val="0"/> is false.
bool onOff(const Element* element, bool absent, std::string_view valueName) {
    if (!element) return absent;
    const std::string* v = element->attribute(valueName);
    if (!v) return true;
    return !(*v == "0" || *v == "false" || *v == "off" || *v == "none");
}

// Does the reverse lookup over the same table. It returns the first URI listed for the prefix,
// which is the transitional one for the paired entries. An unknown prefix gives an empty view.
std::string_view namespaceOf(std::string_view prefix) {
    for (const auto& ns : kNamespaces)
        if (ns.prefix == prefix) return ns.uri;
    return {};
}

} // namespace corvane::office::xml
