/*
 * Checks conversion between OLE automation dates (days counted from 1899-12-30, with the fraction
 * as time of day) and CalendarTime in both directions, and that out-of-range or non-finite dates
 * are refused.
 */
#include "platform/time/OleDate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace corvane::platform;

TEST(OleDate, ConvertsToCalendarTime) {
    struct Case {
        double date;
        int year, month, day, hour, minute, second, dayOfWeek;
    };
    // For -1.25 the whole part picks the day before the epoch and the fraction counts forward from
    // that midnight, giving 06:00; 60.0 lands on 1900-02-28; dayOfWeek counts from 0 for Sunday,
    // and -1 skips that check.
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 6},
        {38000.5, 2004, 1, 14, 12, 0, 0, 3},
        {39120.484, 2007, 2, 7, 11, 36, 58, 3},
        {-1.25, 1899, 12, 29, 6, 0, 0, 5},
        {2.0, 1900, 1, 1, 0, 0, 0, 1},
        {60.0, 1900, 2, 28, 0, 0, 0, 3},
        {36526.0, 2000, 1, 1, 0, 0, 0, 6},
        {1.9999999, 1900, 1, 1, 0, 0, 0, 1}, // rounds up into the next day
        {-657434.0, 100, 1, 1, 0, 0, 0, -1},
        {2958465.5, 9999, 12, 31, 12, 0, 0, 5},
    };
    for (const Case& c : cases) {
        CalendarTime t;
        ASSERT_TRUE(oleDateToCalendar(c.date, t)) << c.date;
        EXPECT_EQ(t.year, c.year) << c.date;
        EXPECT_EQ(t.month, c.month) << c.date;
        EXPECT_EQ(t.day, c.day) << c.date;
        EXPECT_EQ(t.hour, c.hour) << c.date;
        EXPECT_EQ(t.minute, c.minute) << c.date;
        EXPECT_EQ(t.second, c.second) << c.date;
        if (c.dayOfWeek >= 0) {
            EXPECT_EQ(t.dayOfWeek, c.dayOfWeek) << c.date;
        }
        double back = 0;
        ASSERT_TRUE(calendarToOleDate(t, back));
        // Converting back must land within one second, which covers the rounded 1.9999999 case.
        EXPECT_NEAR(back, c.date, 1.0 / 86400) << c.date;
    }
}

TEST(OleDate, RejectsDatesOutsideTheCalendar) {
    for (double date : {-657435.0, 2958466.0, 1e300, -1e300, std::nan(""),
                        std::numeric_limits<double>::infinity()}) {
        CalendarTime t;
        t.year = 7;
        EXPECT_FALSE(oleDateToCalendar(date, t)) << date;
        // A refused date leaves the output untouched.
        EXPECT_EQ(t.year, 7);
    }
}
