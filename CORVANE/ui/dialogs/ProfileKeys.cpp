/*
 * Reads and writes profile values addressed as an element path plus an attribute name, relative to
 * a base element. Integer and real conversions sit on top of the text form.
 */
#include "CORVANE/ui/dialogs/ProfileKeys.h"

#include "CORVANE/ui/RealNumbers.h"

#include <charconv>
#include <cstdio>

namespace corvane::ui {

namespace {

// Splits "A\B\attr" into the element path "A\B" and the attribute "attr".
std::pair<std::string_view, std::string_view> Split(std::string_view valuePath) {
    // Either separator splits: "MSO\Word\Info" gives element "MSO\Word" and attribute "Info"; a
    // path with no separator names an attribute of the base itself.
    size_t cut = valuePath.find_last_of("\\/");
    if (cut == std::string_view::npos) return {{}, valuePath};
    return {valuePath.substr(0, cut), valuePath.substr(cut + 1)};
}

} // namespace

std::string GetKey(const XmlNode& base, std::string_view valuePath) {
    auto [element, attribute] = Split(valuePath);
    const XmlNode* node = element.empty() ? &base : const_cast<XmlNode&>(base).FindPath(element);
    // A missing element reads the same as a missing attribute: an empty string, which GetKeyInt
    // turns into 0.
    return node ? node->GetAttribute(attribute) : std::string();
}

int DecimalOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 2147483647LL);
    return static_cast<int>(negative ? -value : value);
}

int GetKeyInt(const XmlNode& base, std::string_view valuePath) {
    return DecimalOf(GetKey(base, valuePath));
}

double GetKeyReal(const XmlNode& base, std::string_view valuePath) {
    return ReadReal(GetKey(base, valuePath), 0.0);
}

void SetKey(XmlNode& base, std::string_view valuePath, std::string_view value) {
    auto [element, attribute] = Split(valuePath);
    // Unlike GetKey, writing goes through FindOrAddPath rather than FindPath.
    XmlNode* node = element.empty() ? &base : base.FindOrAddPath(element);
    node->SetAttribute(attribute, value);
}

void SetKeyInt(XmlNode& base, std::string_view valuePath, int value) {
    SetKey(base, valuePath, std::to_string(value));
}

void SetKeyReal(XmlNode& base, std::string_view valuePath, double value) {
    char text[64];
    // to_chars writes the shortest text that reads back as the same double, independent of locale,
    // so 0.1 becomes "0.1"; 64 characters hold any double.
    auto result = std::to_chars(text, text + sizeof text, value);
    SetKey(base, valuePath, std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

} // namespace corvane::ui
