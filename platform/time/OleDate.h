#pragma once
// OLE automation dates: days since 30 December 1899 as a double, the fraction being the time of
// day (for dates before that day the fraction's magnitude is the time). Converted to and from a
// calendar time in the layout of the system time record, to the nearest second.

#include <cstdint>

namespace corvane::platform {

struct CalendarTime {
    uint16_t year = 0;
    uint16_t month = 0;     // 1..12
    uint16_t dayOfWeek = 0; // 0 Sunday .. 6 Saturday
    uint16_t day = 0;       // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0; // always 0: dates are rounded to whole seconds
};

// Dates from 1 January 100 to 31 December 9999 (-657434 to 2958465.99999) convert; anything
// else, NaN and infinities included, gives false and leaves `out` unchanged.
bool oleDateToCalendar(double date, CalendarTime& out);
bool calendarToOleDate(const CalendarTime& time, double& out);

} // namespace corvane::platform

namespace corvane::platform {

// The current local time as an OLE automation date, to the nearest second.
double localNowOleDate();

} // namespace corvane::platform
