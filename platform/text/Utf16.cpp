/*
 * Converts between UTF-16 and UTF-8 one code point at a time. toUtf8 joins surrogate pairs and
 * hands each code point to appendUtf8. toUtf16 walks the bytes with decodeUtf8, which advances its
 * index, and splits results above U+FFFF with appendUtf16. Ill-formed input never stops a
 * conversion: it becomes U+FFFD.
 */
#include "platform/text/Utf16.h"

namespace corvane::platform {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Code points from U+10000 up become a surrogate pair: for U+1F600, 0xF600 gives high 0xD800 +
// 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00. decodeUtf8, its caller here, never yields
// surrogates or values past U+10FFFF.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}
} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    // Replacing before the length is chosen keeps every output a well-formed sequence of 1 to 4
    // bytes.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the low unit is skipped.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c); // a lone surrogate becomes U+FFFD there
    }
    return out;
}

char32_t decodeUtf8(std::string_view s, size_t& i) {
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte's top bits give the number of continuation bytes: 110xxxxx one, 1110xxxx two,
    // 11110xxx three. A stray continuation byte or 0xF8 and above gives zero, which fails below.
    size_t extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes.
    char32_t cp = b & (0x3F >> extra);
    // The lead byte and its `extra` continuation bytes must all lie inside the input.
    bool ok = extra > 0 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (c & 0x3F);
    }
    // kMin rejects overlong forms: C0 80 decodes to 0, below 0x80. On any failure only the lead
    // byte is consumed, so the 80 is then decoded afresh as a second U+FFFD.
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        appendUtf16(out, decodeUtf8(s, i));
    return out;
}

} // namespace corvane::platform
