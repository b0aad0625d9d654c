/*
 * Turns numbers, flags, colours, byte blocks and texts into the attribute texts of the meta-job.
 * The three decimal forms all go through Fixed with a set number of decimals. Colours and
 * passwords go through FormatHex. The three text functions each make one pass over the UTF-16 code
 * units and return a new string.
 */
#include "CORVANE/converters/MetaValueForms.h"

#include "shared/metajob/PasswordBlock.h"

#include <charconv>
#include <cmath>

namespace corvane::converters {

namespace {

// Fixed-point text with `decimals` digits after the point; std::to_chars ignores the locale.
std::string Fixed(double value, int decimals) {
    // NaN and the infinities are written as 0, so the attribute always holds a plain number.
    if (!std::isfinite(value)) value = 0;
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // When to_chars fails, for example because the buffer is too small, the text is "0" rather
    // than a partial number.
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace

std::string FormatInteger(int value) {
    return std::to_string(value);
}

std::string FormatCoordinate(double points) {
    return Fixed(points, 5);
}

std::string FormatSize(double points) {
    return Fixed(points, 3);
}

std::string FormatDate(double oleDate) {
    return Fixed(oleDate, 3);
}

std::string FormatFlag(bool value) {
    return value ? "1" : "0";
}

std::string FormatColor(uint32_t colorref) {
    // A COLORREF keeps red in its low byte, so the bytes are taken as red, green, blue. Example:
    // 0x00FF8000 gives the bytes 00, 80 and FF, so the text is "#0080FF".
    const uint8_t rgb[3] = {static_cast<uint8_t>(colorref), static_cast<uint8_t>(colorref >> 8),
                            static_cast<uint8_t>(colorref >> 16)};
    return "#" + FormatHex(rgb);
}

std::string FormatHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // The high nibble comes first, so the byte 0x3C is written as "3C".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

std::string FormatPassword(const std::u16string& password) {
    return FormatHex(EncipherPassword(password));
}

std::u16string EscapeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c == u'\r' || c == u'\n') {
            // A carriage return directly followed by a line feed is consumed as one pair. So
            // "a\r\nb" gives a single backslash-r, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u"\\r";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string CleanText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Code 0, line feed (10) and carriage return (13) are in none of the removed ranges, so
        // they are kept as they are.
        if (c == 11)
            out.push_back(u'\n');
        else if ((c >= 1 && c <= 9) || c == 12 || (c >= 14 && c <= 31))
            continue;
        else
            out.push_back(c);
    }
    return out;
}

std::u16string BlankPlaceholders(std::u16string_view caption) {
    std::u16string out(caption);
    for (char16_t& c : out)
        if (c == 0x02 || (c >= 0x2000 && c <= 0x200A)) c = u' ';
    return out;
}

} // namespace corvane::converters
