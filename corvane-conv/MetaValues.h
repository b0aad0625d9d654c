#pragma once
// The forms in which the meta-job stores its values, read from one attribute of an element.
// Every reader gives the form's default when the attribute is missing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {
class XmlNode;
}

namespace corvane::conv {

// Decimal integer (leading digits; no digits give 0).
int ReadInt(const XmlNode& node, std::string_view name, int defaultValue = 0);
// Decimal number with a point; 0 for anything that is not a finite number.
double ReadReal(const XmlNode& node, std::string_view name);
// "#RRGGBB" as 0x00BBGGRR.
uint32_t ReadColor(const XmlNode& node, std::string_view name);
// The text as stored.
std::u16string ReadPlain(const XmlNode& node, std::string_view name);
// The text with the writer's escapes undone in one pass from left to right: "\\" to "\", "\n" to
// a line feed, "\r" to a carriage return; any other backslash stays as it is.
std::u16string ReadEscaped(const XmlNode& node, std::string_view name);
// Hexadecimal digit pairs as bytes, up to the first character that does not continue a pair.
std::vector<uint8_t> ReadBinary(const XmlNode& node, std::string_view name);

// The value conversions on their own, for texts that do not come from an attribute.
double ParseReal(std::string_view text);
std::u16string Unescape(std::string_view text);
int ParseLeadingInt(std::u16string_view text);

} // namespace corvane::conv
