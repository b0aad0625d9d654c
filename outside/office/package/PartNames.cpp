/*
 * Turns relationship targets and part names into the forms used to look things up in a package.
 * Targets are resolved against the source part's folder into absolute part names with no "." or
 * ".." segments. Part names map to zip entry names and to the names of their relationship parts.
 * Relationship types lose their edition's folder. All of these are pure string functions with no
 * shared state; hexValue and percentDecoded serve only resolvePartName, and lowerAscii and
 * samePartName give the case-blind comparison that part names use.
 */
#include "outside/office/package/PartNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace corvane::office {
namespace {

// The value of one hex digit in either case, or -1, which percentDecoded takes to mean the text is
// not an escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Replaces each %XY whose two digits are both hex with that byte; any other '%', such as "%zz" or
// a '%' with fewer than two characters after it, is kept as written.
std::string percentDecoded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Prefixes are tried in this order, and the first one the type starts with is cut off; the match
// is case-sensitive.
constexpr std::string_view kRelationshipFolders[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/",
    "http://schemas.openxmlformats.org/package/2006/relationships/",
};

} // namespace

std::string shortRelationshipType(std::string_view type)
{
    for (std::string_view folder : kRelationshipFolders) {
        // A type that equals a folder exactly, or that starts some other way, falls through and is
        // returned unchanged.
        if (type.size() <= folder.size() || type.substr(0, folder.size()) != folder)
            continue;
        const std::string_view name = type.substr(folder.size());
        // The strict edition spells two of them in camel case.
        if (name == "extendedProperties")
            return "extended-properties";
        if (name == "customProperties")
            return "custom-properties";
        return std::string(name);
    }
    return std::string(type);
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool samePartName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string resolvePartName(std::string_view sourcePart, std::string_view target)
{
    if (const size_t hash = target.find('#'); hash != std::string_view::npos)
        target = target.substr(0, hash);
    // Decoding comes before splitting, so an escaped slash becomes a separator and escaped dots
    // count as "." or ".." segments.
    std::string decoded = percentDecoded(target);
    std::replace(decoded.begin(), decoded.end(), '\\', '/');
    std::vector<std::string> segments;
    if (decoded.empty() || decoded.front() != '/') {
        // Relative to the folder of the source part.
        std::string_view folder = sourcePart;
        const size_t slash = folder.rfind('/');
        folder = slash == std::string_view::npos ? std::string_view{} : folder.substr(0, slash);
        size_t at = 0;
        while (at < folder.size()) {
            const size_t end = std::min(folder.find('/', at), folder.size());
            if (end > at)
                segments.emplace_back(folder.substr(at, end - at));
            at = end + 1;
        }
    }
    size_t at = 0;
    // Uses <= so that the text after the last slash is also taken; empty and "." segments, which
    // come from doubled or trailing slashes, are dropped.
    while (at <= decoded.size()) {
        const size_t end = std::min(decoded.find('/', at), decoded.size());
        const std::string segment = decoded.substr(at, end - at);
        at = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // A ".." with nothing left to pop would climb above the root, so the result is empty.
            if (segments.empty())
                return {};
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty())
        return {};
    std::string out;
    for (const std::string& s : segments)
        out += "/" + s;
    return out;
}

std::string relationshipsPartName(std::string_view part)
{
    // For a name with no slash, such as "x.xml", the folder is empty and the result is
    // "/_rels/x.xml.rels".
    if (part.empty() || part == "/")
        return "/_rels/.rels";
    const size_t slash = part.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "/_rels/" + std::string(file) + ".rels";
}

std::string entryNameOf(std::string_view partName)
{
    // Strips every leading slash, so "//a.xml" and "/a.xml" both give "a.xml"; partNameOf adds
    // back exactly one.
    while (!partName.empty() && partName.front() == '/')
        partName.remove_prefix(1);
    return std::string(partName);
}

std::string partNameOf(std::string_view entryName)
{
    return "/" + std::string(entryName);
}

} // namespace corvane::office
