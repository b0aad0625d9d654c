/*
 * Reads the package's core and extended properties from already parsed XML elements into
 * CoreProperties and AppProperties. Text fields take a named child's text unchanged, or an empty
 * string when the child is absent, so absent and empty look alike. Counts go through number and
 * dates go through parseW3cDateTime. Both give no value when the child is absent or its text does
 * not parse.
 */
#include "outside/office/package/DocumentProperties.h"

#include <charconv>
#include <cctype>

#include "outside/office/xml/XmlTree.h"

namespace corvane::office {
namespace {

// Trims whitespace at both ends. The cast to unsigned char keeps std::isspace defined for bytes
// above 127, as in UTF-8 text.
std::string trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

// The whole trimmed text must be a decimal integer: from_chars rejects a leading plus sign, and
// the end check rejects trailing text such as 12 pages. A value out of int64_t range also gives no
// value.
std::optional<int64_t> number(const xml::Element& root, std::string_view name)
{
    const xml::Element* e = root.child(name);
    if (!e)
        return std::nullopt;
    const std::string text = trimmed(e->text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string text(const xml::Element& root, std::string_view name)
{
    const xml::Element* e = root.child(name);
    return e ? e->text : std::string();
}

// Reads exactly n digits starting at at into out, so digits("2024-03", 5, 2) gives 3. It fails
// when the string is too short or a character is not a digit, and out may then hold a partial
// value.
bool digits(std::string_view s, size_t at, size_t n, int& out)
{
    if (at + n > s.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

} // namespace

// Accepts a year, optionally followed by -MM and -DD, then an optional T, t or space with hh:mm,
// an optional :ss and fraction, and an optional Z or a +hh:mm or -hh:mm offset. Anything left over
// rejects the whole string.
std::optional<std::chrono::sys_seconds> parseW3cDateTime(std::string_view raw)
{
    using namespace std::chrono;
    const std::string s = trimmed(raw);
    // Month and day default to 1, so 2024 alone is 1 January 2024 at midnight UTC.
    int y = 0, mo = 1, d = 1, h = 0, mi = 0, se = 0;
    if (!digits(s, 0, 4, y))
        return std::nullopt;
    size_t at = 4;
    if (at < s.size() && s[at] == '-') {
        if (!digits(s, at + 1, 2, mo))
            return std::nullopt;
        at += 3;
        if (at < s.size() && s[at] == '-') {
            if (!digits(s, at + 1, 2, d))
                return std::nullopt;
            at += 3;
        }
    }
    int offsetMinutes = 0;
    if (at < s.size() && (s[at] == 'T' || s[at] == 't' || s[at] == ' ')) {
        if (!digits(s, at + 1, 2, h) || at + 3 >= s.size() || s[at + 3] != ':' ||
            !digits(s, at + 4, 2, mi))
            return std::nullopt;
        at += 6;
        if (at < s.size() && s[at] == ':') {
            if (!digits(s, at + 1, 2, se))
                return std::nullopt;
            at += 3;
            // Fraction digits are skipped, so the result keeps whole seconds.
            if (at < s.size() && s[at] == '.')
                for (++at; at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); ++at) {
                }
        }
        if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
            ++at;
        } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
            int oh = 0, om = 0;
            if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' ||
                !digits(s, at + 4, 2, om))
                return std::nullopt;
            offsetMinutes = (s[at] == '-' ? -1 : 1) * (oh * 60 + om);
            at += 6;
        }
    }
    if (at != s.size())
        return std::nullopt;
    const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // date.ok rejects days such as 30 February, while a seconds value of 60 is let through.
    if (!date.ok() || h > 23 || mi > 59 || se > 60)
        return std::nullopt;
    // Subtracting the offset gives UTC: 10:30:00+02:00 becomes 08:30 on the same day.
    return sys_seconds{sys_days{date}} + hours{h} + minutes{mi} + seconds{se} - minutes{offsetMinutes};
}

CoreProperties readCoreProperties(const xml::Element& root)
{
    CoreProperties p;
    p.title = text(root, "dc:title");
    p.subject = text(root, "dc:subject");
    p.creator = text(root, "dc:creator");
    p.keywords = text(root, "cp:keywords");
    p.description = text(root, "dc:description");
    p.lastModifiedBy = text(root, "cp:lastModifiedBy");
    // Of the text fields, only the revision is trimmed.
    p.revision = trimmed(text(root, "cp:revision"));
    p.category = text(root, "cp:category");
    p.contentStatus = text(root, "cp:contentStatus");
    if (const xml::Element* e = root.child("dcterms:created"))
        p.created = parseW3cDateTime(e->text);
    if (const xml::Element* e = root.child("dcterms:modified"))
        p.modified = parseW3cDateTime(e->text);
    if (const xml::Element* e = root.child("cp:lastPrinted"))
        p.lastPrinted = parseW3cDateTime(e->text);
    return p;
}

AppProperties readAppProperties(const xml::Element& root)
{
    AppProperties p;
    p.application = text(root, "ep:Application");
    p.appVersion = text(root, "ep:AppVersion");
    p.company = text(root, "ep:Company");
    p.manager = text(root, "ep:Manager");
    p.templateName = text(root, "ep:Template");
    p.hyperlinkBase = text(root, "ep:HyperlinkBase");
    p.totalTime = number(root, "ep:TotalTime");
    p.pages = number(root, "ep:Pages");
    p.words = number(root, "ep:Words");
    p.characters = number(root, "ep:Characters");
    p.charactersWithSpaces = number(root, "ep:CharactersWithSpaces");
    p.lines = number(root, "ep:Lines");
    p.paragraphs = number(root, "ep:Paragraphs");
    p.slides = number(root, "ep:Slides");
    p.notes = number(root, "ep:Notes");
    p.hiddenSlides = number(root, "ep:HiddenSlides");
    p.multimediaClips = number(root, "ep:MMClips");
    return p;
}

} // namespace corvane::office
