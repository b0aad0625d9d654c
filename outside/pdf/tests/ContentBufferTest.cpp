// Numbers in page content: fixed notation, rounded to the places asked for, no trailing zeros,
// never an exponent, a minus sign only before a number that is not zero.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "outside/pdf/detail/ContentBuffer.h"

namespace pdf::detail {
namespace {

TEST(ContentBuffer, NumbersAreWrittenAsPdfReadsThem)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "0"},          {1, 2, "1"},           {-1, 2, "-1"},          {0.5, 2, "0.5"},
        {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},  {12.3456, 3, "12.346"}, {100.0001, 3, "100"},
        {-0.0004, 3, "0"},    {1e-7, 6, "0"},        {0.000001, 6, "0.000001"}, {1234567.25, 1, "1234567.3"},
        {0.05, 1, "0.1"},     {2.675, 0, "3"},       {1e12, 2, "1000000000"}, {-1e12, 2, "-1000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
        {std::numeric_limits<double>::infinity(), 2, "1000000000"},
        {0.1, 12, "0.1"},     {7.5, -3, "8"},
    };
    for (const Case& c : cases) {
        ContentBuffer b;
        b.num(c.value, c.decimals);
        EXPECT_EQ(b.text(), std::string(c.text) + " ") << c.value << " at " << c.decimals;
    }
}

TEST(ContentBuffer, StringsAreHexadecimal)
{
    ContentBuffer b;
    b.hexString(std::string("\x00\x41\xFE", 3)).op("Tj");
    EXPECT_EQ(b.text(), "<0041FE> Tj\n");
}

} // namespace
} // namespace pdf::detail
