#pragma once
// The forms in which the meta-job stores its values, as the converters write them: the text that
// goes into one attribute. The PDF builder's reader (corvane-conv/MetaValues.h) reads each back.
// Numbers are written with a decimal point whatever the process's locale.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvane::converters {

std::string FormatInteger(int value);         // "%d"
std::string FormatCoordinate(double points);  // "%.5f"
std::string FormatSize(double points);        // "%0.3lf"
std::string FormatDate(double oleDate);       // "%0.3lf" of an OLE automation date
std::string FormatFlag(bool value);           // "1" or "0"
// "#RRGGBB" of a COLORREF 0x00BBGGRR.
std::string FormatColor(uint32_t colorref);
// Two upper-case hexadecimal digits per byte, no separators.
std::string FormatHex(std::span<const uint8_t> bytes);
// The hex form of a password's enciphered 514-byte block (1028 digits).
std::string FormatPassword(const std::u16string& password);

// The escaping of escaped texts: a backslash becomes two backslashes; then each carriage
// return/line feed pair, each remaining line feed and each remaining carriage return becomes a
// backslash followed by "r".
std::u16string EscapeText(std::u16string_view text);
// Cleaning of texts taken from a document: codes 1 to 9, 12 and 14 to 31 are removed, a vertical
// tab (11) becomes a line feed; carriage returns and line feeds stay.
std::u16string CleanText(std::u16string_view text);
// A form field's caption with the placeholder spaces of an empty Word text field (U+2002, and
// the other typographic spaces U+2000 to U+200A, and the control code 2) made ordinary spaces.
// Other characters stay: dashes, quotes and the euro sign share the U+20xx block.
std::u16string BlankPlaceholders(std::u16string_view caption);

} // namespace corvane::converters
