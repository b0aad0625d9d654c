#pragma once
// The text Excel displays for a cell value under a number format: the built-in formats and the
// custom format codes workbooks use (sections for positive, negative, zero and text; digit
// placeholders 0 # ?, thousands separators and scaling commas, percent, scientific notation,
// simple fractions, literal text, currency brackets, dates and times, elapsed times). Colours
// and conditions in brackets are read past.

#include <string>
#include <string_view>

namespace corvane::office::excel {

// The format code of a built-in number format id (0 General ... 49 "@"), empty when unknown.
std::u16string builtInFormatCode(int id);

// The displayed text of a number. `date1904`: the workbook counts dates from 1904.
std::u16string formatNumber(double value, std::u16string_view code, bool date1904 = false);
// The displayed text of a text value (the format's text section, "@" standing for the text).
std::u16string formatText(std::u16string_view text, std::u16string_view code);

// Whether a format shows dates or times.
bool isDateFormat(std::u16string_view code);

// The General format with Excel's eleven-character limit: 12345678901 stays whole, 0.1 + 0.2
// shows 0.3, large and tiny numbers go to scientific notation.
std::u16string formatGeneral(double value);

} // namespace corvane::office::excel
