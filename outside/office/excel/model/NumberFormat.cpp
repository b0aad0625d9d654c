#include "outside/office/excel/model/NumberFormat.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/text/Utf16.h"

namespace corvane::office::excel {
namespace {

using platform::toUtf16;

std::u16string u16(const std::string& s)
{
    return toUtf16(s);
}

// Splits a code into its sections at ';' outside quotes and brackets.
std::vector<std::u16string> sections(std::u16string_view code)
{
    std::vector<std::u16string> out(1);
    bool quoted = false;
    int bracket = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']' && bracket > 0)
            --bracket;
        else if (!quoted && bracket == 0 && c == u'\\' && i + 1 < code.size()) {
            out.back().push_back(c);
            out.back().push_back(code[++i]);
            continue;
        } else if (!quoted && bracket == 0 && c == u';') {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    return out;
}

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

struct Date {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0, weekday = 0;
    double fraction = 0; // of a second
};

bool toDate(double serial, bool date1904, Date& d)
{
    if (!(serial >= 0) || serial > 2958465.99999)
        return false;
    double days = std::floor(serial);
    double time = serial - days;
    long long secondsTotal = std::llround(time * 86400.0);
    if (secondsTotal >= 86400) {
        secondsTotal -= 86400;
        days += 1;
    }
    d.hour = int(secondsTotal / 3600);
    d.minute = int(secondsTotal / 60 % 60);
    d.second = int(secondsTotal % 60);
    long long n = (long long)days;
    if (date1904) {
        n += 1462;
    } else if (n == 60) { // the 29th of February 1900 Excel counts
        d.year = 1900;
        d.month = 2;
        d.day = 29;
        d.weekday = 3;
        return true;
    } else if (n < 60) {
        n += 1;
    }
    // Days from 1899-12-30 to a civil date.
    long long z = n - 25569 + 719468; // days since 0000-03-01 of 1970-01-01 is 719468
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d.day = int(doy - (153 * mp + 2) / 5 + 1);
    d.month = int(mp < 10 ? mp + 3 : mp - 9);
    d.year = int(y + (d.month <= 2));
    d.weekday = int(((n - 25569) % 7 + 11) % 7); // 1970-01-01 was a Thursday
    return true;
}

const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string twoDigits(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// A date and time section.
std::u16string formatDate(double value, std::u16string_view s, bool date1904)
{
    Date d;
    if (!toDate(value, date1904, d))
        return u"########";
    // AM/PM changes how hours read.
    bool twelve = false;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if ((lower(s[i]) == u'a' && (s.substr(i, 5) == u"AM/PM" || s.substr(i, 5) == u"am/pm" ||
                                       s.substr(i, 3) == u"A/P" || s.substr(i, 3) == u"a/p")))
            twelve = true;
    std::string out;
    bool lastWasHour = false;
    for (size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        const char16_t lc = lower(c);
        auto run = [&](char16_t ch) {
            size_t n = 0;
            while (i + n < s.size() && lower(s[i + n]) == ch)
                ++n;
            return n;
        };
        if (c == u'"') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != u'"')
                ++j;
            out += platform::toUtf8(s.substr(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < s.size()) {
            out += platform::toUtf8(s.substr(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == u'[') {
            const size_t j = s.find(u']', i);
            const std::u16string_view inside = s.substr(i + 1, (j == std::u16string_view::npos ? s.size() : j) - i - 1);
            const double totalHours = std::floor(value * 24 + 1e-9);
            if (!inside.empty() && lower(inside[0]) == u'h')
                out += std::to_string((long long)totalHours);
            else if (!inside.empty() && lower(inside[0]) == u'm')
                out += std::to_string((long long)std::floor(value * 1440 + 1e-9));
            else if (!inside.empty() && lower(inside[0]) == u's')
                out += std::to_string((long long)std::floor(value * 86400 + 0.5));
            else if (!inside.empty() && inside[0] == u'$') {
                const size_t dash = inside.find(u'-');
                out += platform::toUtf8(inside.substr(1, dash == std::u16string_view::npos ? inside.size() - 1 : dash - 1));
            }
            lastWasHour = !inside.empty() && lower(inside[0]) == u'h';
            i = j == std::u16string_view::npos ? s.size() : j + 1;
            continue;
        }
        if (lc == u'y') {
            const size_t n = run(u'y');
            out += n <= 2 ? twoDigits(d.year % 100) : std::to_string(d.year);
            i += n;
            continue;
        }
        if (lc == u'd') {
            const size_t n = run(u'd');
            if (n == 1) out += std::to_string(d.day);
            else if (n == 2) out += twoDigits(d.day);
            else if (n == 3) out += std::string(kDays[d.weekday]).substr(0, 3);
            else out += kDays[d.weekday];
            i += n;
            continue;
        }
        if (lc == u'm') {
            const size_t n = run(u'm');
            // Minutes right after hours or right before seconds; months otherwise.
            size_t k = i + n;
            while (k < s.size() && (s[k] == u':' || s[k] == u' '))
                ++k;
            const bool minutes = n <= 2 && (lastWasHour || (k < s.size() && lower(s[k]) == u's'));
            if (minutes)
                out += n == 1 ? std::to_string(d.minute) : twoDigits(d.minute);
            else if (n == 1) out += std::to_string(d.month);
            else if (n == 2) out += twoDigits(d.month);
            else if (n == 3) out += std::string(kMonths[d.month - 1]).substr(0, 3);
            else if (n == 5) out += std::string(kMonths[d.month - 1]).substr(0, 1);
            else out += kMonths[d.month - 1];
            lastWasHour = false;
            i += n;
            continue;
        }
        if (lc == u'h') {
            const size_t n = run(u'h');
            int h = d.hour;
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? std::to_string(h) : twoDigits(h);
            lastWasHour = true;
            i += n;
            continue;
        }
        if (lc == u's') {
            const size_t n = run(u's');
            out += n == 1 ? std::to_string(d.second) : twoDigits(d.second);
            i += n;
            if (i < s.size() && s[i] == u'.') {
                size_t z = 0;
                while (i + 1 + z < s.size() && s[i + 1 + z] == u'0')
                    ++z;
                if (z) {
                    char b[16];
                    std::snprintf(b, sizeof b, "%.*f", int(z), d.fraction);
                    out += std::string(b).substr(1);
                    i += 1 + z;
                }
            }
            lastWasHour = false;
            continue;
        }
        if (lc == u'a' && (s.substr(i, 5) == u"AM/PM" || s.substr(i, 5) == u"am/pm")) {
            out += d.hour < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (lc == u'a' && (s.substr(i, 3) == u"A/P" || s.substr(i, 3) == u"a/p")) {
            out += d.hour < 12 ? "A" : "P";
            i += 3;
            continue;
        }
        if (c == u'_' && i + 1 < s.size()) {
            out += ' ';
            i += 2;
            continue;
        }
        if (c == u'*' && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        out += platform::toUtf8(s.substr(i, 1));
        ++i;
    }
    return u16(out);
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[i]);
        if ((n - i - 1) % 3 == 0 && i + 1 < n)
            out.push_back(',');
    }
    return out;
}

// A numeric section (absolute value; the sign is the caller's).
std::u16string formatDigits(double value, std::u16string_view s)
{
    // What the section asks for.
    int percent = 0, intZeros = 0, intPlaces = 0, decPlaces = 0, scaling = 0;
    bool thousands = false, decimalSeen = false, exponent = false, fraction = false;
    int expDigits = 0;
    std::u16string literalsAfterNumber;
    {
        bool quoted = false;
        for (size_t i = 0; i < s.size(); ++i) {
            const char16_t c = s[i];
            if (c == u'"') { quoted = !quoted; continue; }
            if (quoted) continue;
            if (c == u'\\' || c == u'_' || c == u'*') { ++i; continue; }
            if (c == u'[') { const size_t j = s.find(u']', i); i = j == std::u16string_view::npos ? s.size() : j; continue; }
            if (c == u'%') ++percent;
            else if (c == u'/') fraction = true;
            else if (c == u'E' || c == u'e') {
                exponent = true;
                for (size_t k = i + 2; k < s.size() && (s[k] == u'0' || s[k] == u'#'); ++k)
                    ++expDigits;
                break;
            } else if (c == u'.') decimalSeen = true;
            else if (c == u'0' || c == u'#' || c == u'?') {
                if (decimalSeen) ++decPlaces;
                else { ++intPlaces; if (c == u'0') ++intZeros; }
            } else if (c == u',') {
                // Between placeholders: thousands; after the last integer placeholder: scaling.
                size_t k = i + 1;
                while (k < s.size() && s[k] == u',') ++k;
                const bool digitAfter = k < s.size() && (s[k] == u'0' || s[k] == u'#' || s[k] == u'?');
                if (!decimalSeen && digitAfter && intPlaces > 0) thousands = true;
                else if (!digitAfter) scaling += int(k - i);
                i = k - 1;
            }
        }
    }
    value *= std::pow(100.0, percent) / std::pow(1000.0, scaling);

    std::string intText, decText, expText;
    if (fraction) {
        // "# ?/?" and "# ??/??": the nearest fraction with one or two digit denominators.
        const int maxDen = decPlaces > 0 ? 9 : (s.find(u"?\?/") != std::u16string_view::npos ? 99 : 9);
        double whole = std::floor(value);
        double frac = value - whole;
        int bestN = 0, bestD = 1;
        double bestErr = frac;
        for (int den = 1; den <= maxDen; ++den) {
            const int num = int(std::lround(frac * den));
            const double err = std::fabs(frac - double(num) / den);
            if (err < bestErr - 1e-12) { bestErr = err; bestN = num; bestD = den; }
        }
        if (bestN == bestD) { whole += 1; bestN = 0; }
        std::string out = whole > 0 || bestN == 0 ? std::to_string((long long)whole) : "";
        if (bestN > 0)
            out += (out.empty() ? "" : " ") + std::to_string(bestN) + "/" + std::to_string(bestD);
        return u16(out);
    }
    if (exponent) {
        int e = value == 0 ? 0 : int(std::floor(std::log10(value)));
        const int intDigits = std::max(1, intPlaces);
        e -= intDigits - 1;
        double mantissa = value == 0 ? 0 : value / std::pow(10.0, e);
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", decPlaces, mantissa);
        if (std::string(b).find('.') - 0 > size_t(intDigits) && mantissa >= std::pow(10.0, intDigits)) {
            mantissa /= 10;
            ++e;
            std::snprintf(b, sizeof b, "%.*f", decPlaces, mantissa);
        }
        std::string m = b;
        const size_t dot = m.find('.');
        intText = m.substr(0, dot);
        decText = dot == std::string::npos ? "" : m.substr(dot + 1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "%0*d", std::max(1, expDigits), std::abs(e));
        expText = std::string(e < 0 ? "-" : "+") + eb;
    } else {
        char b[400];
        std::snprintf(b, sizeof b, "%.*f", decPlaces, value);
        std::string m = b;
        const size_t dot = m.find('.');
        intText = m.substr(0, dot);
        decText = dot == std::string::npos ? "" : m.substr(dot + 1);
    }
    if (intText == "0" && intZeros == 0)
        intText.clear();
    while (int(intText.size()) < intZeros)
        intText.insert(intText.begin(), '0');
    if (thousands)
        intText = groupThousands(intText);

    // Walk the section again, putting digits where the placeholders are.
    std::string out;
    bool quoted = false, intDone = false, afterDot = false, inExp = false;
    size_t decAt = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'"') { quoted = !quoted; continue; }
        if (quoted) { out += platform::toUtf8(s.substr(i, 1)); continue; }
        if (c == u'\\' && i + 1 < s.size()) { out += platform::toUtf8(s.substr(++i, 1)); continue; }
        if (c == u'_' && i + 1 < s.size()) { out += ' '; ++i; continue; }
        if (c == u'*' && i + 1 < s.size()) { ++i; continue; }
        if (c == u'[') {
            const size_t j = s.find(u']', i);
            const std::u16string_view inside = s.substr(i + 1, (j == std::u16string_view::npos ? s.size() : j) - i - 1);
            if (!inside.empty() && inside[0] == u'$') {
                const size_t dash = inside.find(u'-');
                out += platform::toUtf8(inside.substr(1, dash == std::u16string_view::npos ? inside.size() - 1 : dash - 1));
            }
            i = j == std::u16string_view::npos ? s.size() : j;
            continue;
        }
        if (inExp) {
            if (c == u'0' || c == u'#') continue;
            inExp = false;
        }
        if (c == u'0' || c == u'#' || c == u'?' || c == u',') {
            if (!afterDot) {
                if (!intDone) { out += intText; intDone = true; }
            } else if (c != u',') {
                if (decAt < decText.size()) {
                    const char digit = decText[decAt++];
                    // '#' drops trailing zeros, '?' turns them into spaces.
                    bool trailingZeros = true;
                    for (size_t k = decAt - 1; k < decText.size(); ++k)
                        if (decText[k] != '0') trailingZeros = false;
                    if (trailingZeros && c == u'#') continue;
                    out += trailingZeros && c == u'?' ? ' ' : digit;
                }
            }
            continue;
        }
        if (c == u'.') {
            if (!intDone) { out += intText; intDone = true; }
            afterDot = true;
            bool anyDigit = false;
            for (char d : decText) if (d != '0') anyDigit = true;
            // A point followed only by '#' of zeros still shows, as Excel does.
            out += '.';
            (void)anyDigit;
            continue;
        }
        if (c == u'E' || c == u'e') {
            if (!intDone) { out += intText; intDone = true; }
            out += 'E';
            out += expText;
            if (i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) ++i;
            inExp = true;
            continue;
        }
        out += platform::toUtf8(s.substr(i, 1));
    }
    (void)literalsAfterNumber;
    return u16(out);
}

bool sectionIsDate(std::u16string_view s)
{
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'"') { quoted = !quoted; continue; }
        if (quoted) continue;
        if (c == u'\\' || c == u'_' || c == u'*') { ++i; continue; }
        if (c == u'[') {
            const size_t j = s.find(u']', i);
            if (j != std::u16string_view::npos && j > i + 1) {
                const char16_t k = lower(s[i + 1]);
                if (k == u'h' || k == u'm' || k == u's') return true;
            }
            i = j == std::u16string_view::npos ? s.size() : j;
            continue;
        }
        const char16_t lc = lower(c);
        if (lc == u'y' || lc == u'd' || lc == u'h' || lc == u's' || lc == u'm')
            return true;
    }
    return false;
}

} // namespace

std::u16string builtInFormatCode(int id)
{
    switch (id) {
    case 0: return u"General";
    case 1: return u"0";
    case 2: return u"0.00";
    case 3: return u"#,##0";
    case 4: return u"#,##0.00";
    case 5: return u"$#,##0_);($#,##0)";
    case 6: return u"$#,##0_);[Red]($#,##0)";
    case 7: return u"$#,##0.00_);($#,##0.00)";
    case 8: return u"$#,##0.00_);[Red]($#,##0.00)";
    case 9: return u"0%";
    case 10: return u"0.00%";
    case 11: return u"0.00E+00";
    case 12: return u"# ?/?";
    case 13: return u"# ?\?/??";
    case 14: return u"m/d/yyyy";
    case 15: return u"d-mmm-yy";
    case 16: return u"d-mmm";
    case 17: return u"mmm-yy";
    case 18: return u"h:mm AM/PM";
    case 19: return u"h:mm:ss AM/PM";
    case 20: return u"h:mm";
    case 21: return u"h:mm:ss";
    case 22: return u"m/d/yyyy h:mm";
    case 37: return u"#,##0 ;(#,##0)";
    case 38: return u"#,##0 ;[Red](#,##0)";
    case 39: return u"#,##0.00;(#,##0.00)";
    case 40: return u"#,##0.00;[Red](#,##0.00)";
    case 41: return u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42: return u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    case 43: return u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
    case 44: return u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    case 45: return u"mm:ss";
    case 46: return u"[h]:mm:ss";
    case 47: return u"mm:ss.0";
    case 48: return u"##0.0E+0";
    case 49: return u"@";
    default: break;
    }
    return {};
}

std::u16string formatGeneral(double value)
{
    if (!std::isfinite(value))
        return u"#NUM!";
    if (value == 0)
        return u"0";
    const double a = std::fabs(value);
    const bool negative = value < 0;
    char b[64];
    if (a >= 1e11 || a < 1e-9) {
        std::snprintf(b, sizeof b, "%.5E", value);
        std::string s = b;
        // Trim zeros of the mantissa and use at least two exponent digits.
        const size_t e = s.find('E');
        std::string mantissa = s.substr(0, e), exp = s.substr(e + 1);
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
        const char sign = exp[0];
        std::string digits = exp.substr(1);
        while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
        return u16(mantissa + "E" + sign + digits);
    }
    const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    int decimals = 10 - intDigits - (negative ? 0 : 0);
    if (a < 1)
        decimals = 9; // "0." takes two of the eleven characters
    decimals = std::max(0, decimals);
    std::snprintf(b, sizeof b, "%.*f", decimals, value);
    std::string s = b;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return u16(s);
}

bool isDateFormat(std::u16string_view code)
{
    const auto parts = sections(code);
    return !parts.empty() && lower(parts[0].empty() ? u' ' : parts[0][0]) != u'g' && sectionIsDate(parts[0]);
}

std::u16string formatNumber(double value, std::u16string_view code, bool date1904)
{
    if (!std::isfinite(value))
        return u"#NUM!";
    auto parts = sections(code);
    // Pick the section: positive, negative, zero.
    size_t index = 0;
    bool showSign = true;
    if (value < 0 && parts.size() >= 2) {
        index = 1;
        showSign = false; // the negative section spells its own sign
    } else if (value == 0 && parts.size() >= 3) {
        index = 2;
    }
    std::u16string section = parts[index];
    // Drop conditions and colours at the front ([Red], [>100]).
    auto trimmed = [&](std::u16string s) {
        std::u16string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == u'[') {
                const size_t j = s.find(u']', i);
                const std::u16string inside = s.substr(i + 1, (j == std::u16string::npos ? s.size() : j) - i - 1);
                const char16_t k = inside.empty() ? u' ' : lower(inside[0]);
                // Currency and elapsed-time brackets stay; colours and conditions go.
                if (k == u'$' || k == u'h' || k == u'm' || k == u's') {
                    out += s.substr(i, (j == std::u16string::npos ? s.size() : j + 1) - i);
                }
                i = j == std::u16string::npos ? s.size() : j;
                continue;
            }
            out.push_back(s[i]);
        }
        return out;
    };
    section = trimmed(section);
    std::u16string lowerSection;
    for (char16_t c : section)
        lowerSection.push_back(lower(c));
    if (section.empty() || lowerSection == u"general")
        return formatGeneral(value);
    if (lowerSection.find(u"general") != std::u16string::npos) {
        const size_t at = lowerSection.find(u"general");
        std::u16string text = formatGeneral(showSign ? value : std::fabs(value));
        return section.substr(0, at) + text + section.substr(at + 7);
    }
    if (sectionIsDate(section))
        return formatDate(value, section, date1904);
    if (section.find_first_of(u"0#?") == std::u16string::npos) {
        // Only literal text: shown as it is (the sign too, for the first section).
        std::u16string out = formatDigits(0, section);
        return value < 0 && showSign ? u"-" + out : out;
    }
    std::u16string out = formatDigits(std::fabs(value), section);
    // A negative number that rounds to zero shows without its sign.
    bool nonZero = false;
    for (char16_t c : out)
        if (c >= u'1' && c <= u'9')
            nonZero = true;
    if (value < 0 && showSign && nonZero)
        out.insert(out.begin(), u'-');
    return out;
}

std::u16string formatText(std::u16string_view text, std::u16string_view code)
{
    const auto parts = sections(code);
    if (parts.size() < 4) {
        if (parts.size() == 1 && parts[0].find(u'@') != std::u16string::npos) {
            std::u16string out;
            for (char16_t c : parts[0]) {
                if (c == u'@') out += text;
                else if (c != u'"') out.push_back(c);
            }
            return out;
        }
        return std::u16string(text);
    }
    std::u16string out;
    bool quoted = false;
    for (char16_t c : parts[3]) {
        if (c == u'"') { quoted = !quoted; continue; }
        if (!quoted && c == u'@') out += text;
        else if (quoted || (c != u'_' && c != u'*')) out.push_back(c);
    }
    return out;
}

} // namespace corvane::office::excel
