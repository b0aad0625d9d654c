#include "platform/emf/CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace corvane::emf {

namespace {

char32_t fromCp1252(uint8_t b)
{
    static const char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return b >= 0x80 && b < 0xA0 ? char32_t(k80[b - 0x80]) : char32_t(b);
}

// The code page of a font character set; null for the sets read as Windows-1252 (ANSI,
// default, symbol and the rest).
const char* codePage(uint8_t charSet)
{
    switch (charSet) {
    case 128: return "CP932";  // Shift-JIS
    case 129: return "CP949";  // Hangul
    case 134: return "CP936";  // GB2312
    case 136: return "CP950";  // Big5
    case 161: return "CP1253"; // Greek
    case 162: return "CP1254"; // Turkish
    case 163: return "CP1258"; // Vietnamese
    case 177: return "CP1255"; // Hebrew
    case 178: return "CP1256"; // Arabic
    case 186: return "CP1257"; // Baltic
    case 204: return "CP1251"; // Cyrillic
    case 222: return "CP874";  // Thai
    case 238: return "CP1250"; // Central European
    default: return nullptr;
    }
}

// One converter per code page for the process; iconv_t is not shareable between threads while
// converting, so conversions hold the lock.
struct Converters {
    std::mutex mutex;
    std::unordered_map<uint8_t, iconv_t> open;
    ~Converters()
    {
        for (auto& [set, cd] : open)
            if (cd != iconv_t(-1))
                iconv_close(cd);
    }
};

Converters& converters()
{
    static Converters c;
    return c;
}

// Converts `length` bytes to one character; false when they are not (yet) a whole character.
bool convert(iconv_t cd, const uint8_t* in, size_t length, char32_t& out, int& error)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
    size_t srcLeft = length;
    char32_t buffer[2] = {0, 0};
    char* dst = reinterpret_cast<char*>(buffer);
    size_t dstLeft = sizeof buffer;
    error = 0;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        error = errno;
        if (error != E2BIG)
            return false;
    }
    if (srcLeft != 0 || dstLeft == sizeof buffer)
        return false;
    out = buffer[0];
    return true;
}

} // namespace

std::vector<DecodedChar> decodeNarrowText(std::span<const uint8_t> bytes, uint8_t charSet)
{
    std::vector<DecodedChar> out;
    out.reserve(bytes.size());
    const char* page = codePage(charSet);
    Converters& c = converters();
    std::unique_lock lock(c.mutex, std::defer_lock);
    iconv_t cd = iconv_t(-1);
    if (page) {
        lock.lock();
        auto it = c.open.find(charSet);
        if (it == c.open.end())
            it = c.open.emplace(charSet, iconv_open("UTF-32LE", page)).first;
        cd = it->second;
        if (cd == iconv_t(-1))
            lock.unlock();
    }
    for (size_t i = 0; i < bytes.size();) {
        if (cd == iconv_t(-1) || bytes[i] < 0x80) {
            out.push_back({fromCp1252(bytes[i]), 1});
            ++i;
            continue;
        }
        char32_t ch = 0;
        int error = 0;
        if (convert(cd, &bytes[i], 1, ch, error)) {
            out.push_back({ch, 1});
            ++i;
        } else if (error == EINVAL && i + 1 < bytes.size() && convert(cd, &bytes[i], 2, ch, error)) {
            out.push_back({ch, 2}); // lead and trail byte of a double-byte character
            i += 2;
        } else {
            out.push_back({U'\uFFFD', 1});
            ++i;
        }
    }
    return out;
}

} // namespace corvane::emf
