/*
 * Helpers turning the library's text, times and 0x00BBGGRR colours into PDF strings, names and
 * numbers; text passes through UTF-8 first.
 */
#include "outside/pdf/detail/Strings.h"

#include <cstdio>

#include "platform/text/Utf16.h"

namespace pdf::detail {

std::string utf8(const std::u16string& text)
{
    return corvane::platform::toUtf8(text);
}

QPDFObjectHandle textString(const std::u16string& text)
{
    return QPDFObjectHandle::newUnicodeString(utf8(text));
}

std::string pdfDate(const SYSTEMTIME& t)
{
    char buffer[32];
    // Each field is taken modulo its width, so the text always fits the buffer: 14 January 2004,
    // 12:00:00 gives "D:20040114120000".
    std::snprintf(buffer, sizeof buffer, "D:%04u%02u%02u%02u%02u%02u", unsigned(t.wYear) % 10000,
                  unsigned(t.wMonth) % 100, unsigned(t.wDay) % 100, unsigned(t.wHour) % 100,
                  unsigned(t.wMinute) % 100, unsigned(t.wSecond) % 100);
    return buffer;
}

std::string pdfDate(const std::tm& t, long offset)
{
    char buffer[96];
    const char sign = offset < 0 ? '-' : '+';
    // Leftover seconds are dropped: an offset of -18000 gives "-05'00'".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(buffer, sizeof buffer, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, sign,
                  minutes / 60, minutes % 60);
    return buffer;
}

void colorComponents(uint32_t bgr, double& r, double& g, double& b)
{
    // Red is the low byte: 0x000080FF gives 1, 128/255 and 0.
    r = (bgr & 0xFF) / 255.0;
    g = ((bgr >> 8) & 0xFF) / 255.0;
    b = ((bgr >> 16) & 0xFF) / 255.0;
}

QPDFObjectHandle colorArray(uint32_t bgr)
{
    double r, g, b;
    colorComponents(bgr, r, g, b);
    QPDFObjectHandle array = QPDFObjectHandle::newArray();
    for (double c : {r, g, b})
        array.appendItem(QPDFObjectHandle::newReal(c, 4, true));
    return array;
}

std::string uriBytes(const std::u16string& uri)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8(uri)) {
        // Space, control bytes, DEL and every byte of a multi-byte UTF-8 character become %XX, so
        // "ü" gives "%C3%BC"; a '%' already in the text is kept as it is.
        if (c >= 0x21 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QPDFObjectHandle nameObject(const std::string& text)
{
    return QPDFObjectHandle::newName("/" + text);
}

} // namespace pdf::detail
