/*
 * Converts meta-job attribute texts into numbers, strings and byte vectors. ReadInt and ReadColor
 * defer to XmlNode's own attribute parsing. ParseReal, Unescape, ReadBinary and ParseLeadingInt
 * scan the text themselves and turn bad input into 0, a shorter result, or the text as it is.
 */
#include "corvane-conv/MetaValues.h"

#include "platform/text/Utf16.h"
#include "shared/xml/XmlNode.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace corvane::conv {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

int ReadInt(const XmlNode& node, std::string_view name, int defaultValue) {
    return node.GetAttributeInt(name, defaultValue);
}

double ParseReal(std::string_view text) {
    size_t i = 0;
    // Leading whitespace and a single '+' are skipped because std::from_chars accepts neither.
    // chars_format::fixed takes no exponent, so "1e3" reads as 1, and any text after the number is
    // ignored.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                        std::chars_format::fixed);
    (void)end;
    // Overflow, a missing number, and the inf or nan that from_chars can read all give 0.
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

double ReadReal(const XmlNode& node, std::string_view name) {
    return node.HasAttribute(name) ? ParseReal(node.GetAttribute(name)) : 0.0;
}

uint32_t ReadColor(const XmlNode& node, std::string_view name) {
    return node.GetAttributeColor(name, 0);
}

std::u16string ReadPlain(const XmlNode& node, std::string_view name) {
    return platform::toUtf16(node.GetAttribute(name));
}

std::u16string Unescape(std::string_view stored) {
    // One pass from left to right, so that an escaped backslash followed by "r" or "n" (a path
    // such as C:\new) stays a backslash and a letter.
    std::string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // A lone backslash at the very end has no next character and is copied as it is.
        if (stored[i] == '\\' && i + 1 < stored.size()) {
            const char next = stored[i + 1];
            if (next == '\\' || next == 'r' || next == 'n') {
                text.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : '\\');
                ++i;
                continue;
            }
        }
        text.push_back(stored[i]);
    }
    return platform::toUtf16(text);
}

std::u16string ReadEscaped(const XmlNode& node, std::string_view name) {
    return Unescape(node.GetAttribute(name));
}

std::vector<uint8_t> ReadBinary(const XmlNode& node, std::string_view name) {
    const std::string text = node.GetAttribute(name);
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // Text of odd length drops its last digit. "0aFfz1" gives 0x0A and 0xFF, then stops at z.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) break;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

int ParseLeadingInt(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

} // namespace corvane::conv
