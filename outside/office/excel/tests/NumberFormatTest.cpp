/*
 * Checks formatNumber against a table of values, format codes and the text each must show. It then
 * checks the 1904 date-system flag, a built-in format id, date-code detection and formatText.
 */
#include "outside/office/excel/model/NumberFormat.h"

#include <gtest/gtest.h>

#include "platform/text/Utf16.h"

namespace corvane::office::excel {
namespace {

TEST(NumberFormatTest, NumbersShowAsTheirFormatsSay)
{
    // Rows cover General's limit on significant digits: 0.1 + 0.2 shows 0.3, 1/3 shows nine
    // decimals, and twelve digits switch to exponent form. They also cover semicolon sections,
    // literals, scaling commas and dates from serials, and -0.001 rounds to 0.00 with no minus
    // sign. Serial 60 is the 29 February 1900 that the 1900 date system counts.
    const struct {
        double value;
        const char16_t* code;
        const char* shown;
    } cases[] = {
        {1234.5, u"General", "1234.5"},
        {0.1 + 0.2, u"General", "0.3"},
        {12345678901, u"General", "12345678901"},
        {123456789012, u"General", "1.23457E+11"},
        {1.0 / 3, u"General", "0.333333333"},
        {-2.5, u"General", "-2.5"},
        {1234.567, u"0.00", "1234.57"},
        {1234567.891, u"#,##0.00", "1,234,567.89"},
        {0.256, u"0.0%", "25.6%"},
        {-1234, u"#,##0 ;(#,##0)", "(1,234)"},
        {0, u"#,##0;-#,##0;\"zero\"", "zero"},
        {12345, u"0.00E+00", "1.23E+04"},
        {1.5, u"# ?/?", "1 1/2"},
        {1234, u"[$\u20AC-407] #,##0", "\u20AC 1,234"},
        {5, u"\"Qty: \"0", "Qty: 5"},
        {1500000, u"#,##0.0,,\" M\"", "1.5 M"},
        {45000, u"m/d/yyyy", "3/15/2023"},
        {45000.75, u"yyyy-mm-dd hh:mm", "2023-03-15 18:00"},
        {45000.5, u"h:mm AM/PM", "12:00 PM"},
        {45000, u"d-mmm-yy", "15-Mar-23"},
        {45000, u"dddd, mmmm d", "Wednesday, March 15"},
        {1.25, u"[h]:mm", "30:00"},
        {60, u"m/d/yyyy", "2/29/1900"},
        {-0.001, u"0.00", "0.00"},
        {42, u"[Red]0;[Blue]-0", "42"},
    };
    // The code is streamed into the failure message, so a failing row names its format.
    for (const auto& c : cases)
        EXPECT_EQ(platform::toUtf8(formatNumber(c.value, c.code)), c.shown) << platform::toUtf8(c.code);
    EXPECT_EQ(platform::toUtf8(formatNumber(0, u"m/d/yyyy", true)), "1/1/1904");
    EXPECT_EQ(builtInFormatCode(14), u"m/d/yyyy");
    EXPECT_TRUE(isDateFormat(u"d-mmm-yy"));
    EXPECT_FALSE(isDateFormat(u"#,##0"));
    EXPECT_EQ(formatText(u"abc", u"0;-0;0;\"<\"@\">\""), u"<abc>");
    EXPECT_EQ(formatText(u"abc", u"General"), u"abc");
}

} // namespace
} // namespace corvane::office::excel
