/*
 * Converts Excel column letters to numbers and back, parses cell, range and sheet-qualified
 * references into 1-based row and column pairs, and formats them again. parseSheetRange strips an
 * optional leading '=' and sheet name, then hands the rest, as UTF-8, to parseRange. parseRange
 * splits at the colon and runs each side through parsePart. parseCell accepts only a part with
 * both a row and a column. Every parsed value is bounded by kMaxRows and kMaxColumns.
 */
#include "outside/office/excel/model/CellAddress.h"

#include <algorithm>
#include <cctype>

#include "platform/text/Utf16.h"

namespace corvane::office::excel {

std::optional<int> columnNumber(std::string_view letters)
{
    // The three-letter limit keeps n small before the range check: "XFD" is 24*676 + 6*26 + 4 =
    // 16384, while "XFE" gives 16385 and fails below.
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    int n = 0;
    for (char c : letters) {
        const char u = char(std::toupper(static_cast<unsigned char>(c)));
        if (u < 'A' || u > 'Z')
            return std::nullopt;
        // Letters count from 1, not 0, so "AA" is 1*26 + 1 = 27.
        n = n * 26 + (u - 'A' + 1);
    }
    if (n > kMaxColumns)
        return std::nullopt;
    return n;
}

std::string columnLetters(int column)
{
    std::string out;
    while (column > 0) {
        // Subtracting one before the division keeps the numbering without a zero digit: 27 gives r
        // 0 ('A'), then column 1 gives 'A' again, so "AA". A column of zero or less returns an
        // empty string.
        const int r = (column - 1) % 26;
        out.insert(out.begin(), char('A' + r));
        column = (column - 1) / 26;
    }
    return out;
}

namespace {

// Parses "$B$4", "B4", "B" (column only) or "4" (row only) from the start of `s`.
struct Part {
    std::optional<int> row, column;
};

std::optional<Part> parsePart(std::string_view s)
{
    Part p;
    size_t i = 0;
    // '$' markers are skipped and not recorded, so "$B$4" and "B4" parse alike.
    if (i < s.size() && s[i] == '$')
        ++i;
    size_t letters = i;
    while (letters < s.size() && std::isalpha(static_cast<unsigned char>(s[letters])))
        ++letters;
    if (letters > i) {
        p.column = columnNumber(s.substr(i, letters - i));
        if (!p.column)
            return std::nullopt;
    }
    i = letters;
    if (i < s.size() && s[i] == '$')
        ++i;
    if (i < s.size()) {
        int row = 0;
        for (; i < s.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i])))
                return std::nullopt;
            row = row * 10 + (s[i] - '0');
            // Checking after each digit stops int overflow on long digit runs. Leading zeros pass,
            // so "007" is row 7.
            if (row > kMaxRows)
                return std::nullopt;
        }
        if (row < 1)
            return std::nullopt;
        p.row = row;
    }
    // An empty string or a lone "$" names neither a row nor a column.
    if (!p.row && !p.column)
        return std::nullopt;
    return p;
}

} // namespace

std::optional<CellRef> parseCell(std::string_view text)
{
    const auto p = parsePart(text);
    if (!p || !p->row || !p->column)
        return std::nullopt;
    return CellRef{*p->row, *p->column};
}

std::optional<RangeRef> parseRange(std::string_view text)
{
    // Without a colon, find gives npos and substr takes the whole text; b then copies a, giving a
    // one-cell range.
    const size_t colon = text.find(':');
    const auto a = parsePart(text.substr(0, colon));
    if (!a)
        return std::nullopt;
    Part b = *a;
    if (colon != std::string_view::npos) {
        const auto second = parsePart(text.substr(colon + 1));
        if (!second)
            return std::nullopt;
        b = *second;
    }
    // Both ends must be of one kind: cells, whole rows or whole columns.
    if (a->row.has_value() != b.row.has_value() || a->column.has_value() != b.column.has_value())
        return std::nullopt;
    RangeRef r;
    // "B:D" has no rows, giving first {1, 2} and last {1048576, 4}.
    r.first = {a->row.value_or(1), a->column.value_or(1)};
    r.last = {b.row.value_or(kMaxRows), b.column.value_or(kMaxColumns)};
    if (!a->row) {
        r.first.row = 1;
        r.last.row = kMaxRows;
    }
    if (!a->column) {
        r.first.column = 1;
        r.last.column = kMaxColumns;
    }
    // Each axis is ordered on its own, so "B2:A1" becomes A1:B2.
    if (r.first.row > r.last.row)
        std::swap(r.first.row, r.last.row);
    if (r.first.column > r.last.column)
        std::swap(r.first.column, r.last.column);
    return r;
}

std::optional<SheetRange> parseSheetRange(std::u16string_view text)
{
    SheetRange out;
    std::u16string_view rest = text;
    if (!rest.empty() && rest.front() == u'=')
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == u'\'') {
        // A quoted name; '' stands for one quote.
        size_t i = 1;
        std::u16string name;
        for (; i < rest.size(); ++i) {
            if (rest[i] == u'\'') {
                if (i + 1 < rest.size() && rest[i + 1] == u'\'') {
                    name.push_back(u'\'');
                    ++i;
                    continue;
                }
                break;
            }
            name.push_back(rest[i]);
        }
        // An unterminated quote leaves i at the end, and a missing '!' after the closing quote
        // also fails here.
        if (i + 1 >= rest.size() || rest[i + 1] != u'!')
            return std::nullopt;
        out.sheet = name;
        rest = rest.substr(i + 2);
    } else if (const size_t bang = rest.rfind(u'!'); bang != std::u16string_view::npos) {
        out.sheet = std::u16string(rest.substr(0, bang));
        rest = rest.substr(bang + 1);
    }
    const auto range = parseRange(platform::toUtf8(rest));
    if (!range)
        return std::nullopt;
    out.range = *range;
    return out;
}

std::string formatCell(CellRef c, bool absolute)
{
    const std::string d = absolute ? "$" : "";
    // CellRef{4, 2} gives "$B$4", or "B4" when not absolute.
    return d + columnLetters(c.column) + d + std::to_string(c.row);
}

std::string formatRange(const RangeRef& r, bool absolute)
{
    if (r.first == r.last)
        return formatCell(r.first, absolute);
    return formatCell(r.first, absolute) + ":" + formatCell(r.last, absolute);
}

} // namespace corvane::office::excel
