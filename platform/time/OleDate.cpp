/*
 * Converts OLE automation dates to and from calendar fields through a day count from 1 January
 * 1970. The whole part plus the epoch offset goes through civilFromDays, and calendarToOleDate
 * goes back through daysFromCivil. Times are whole seconds; before day 0 the fraction is
 * subtracted, so its magnitude is the time of day. localNowOleDate fills a CalendarTime from the
 * local clock and passes it through calendarToOleDate.
 */
#include "platform/time/OleDate.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace corvane::platform {

namespace {

// Day 0 of the OLE calendar, 30 December 1899, counted from 1 January 1970.
constexpr int64_t kOleEpochFromUnix = -25569;
// -657434 is 1 January 100; dates must stay below 2958466, the day after 31 December 9999.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958466.0; // exclusive

// Proleptic Gregorian calendar arithmetic on day numbers from 1 January 1970.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    // Shifts the count to start on 1 March of year 0 so that the leap day ends each year. Eras are
    // 400-year blocks of 146097 days, and subtracting 146096 makes the division round down for
    // negative counts.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0) to February (11); 153 days per five months gives each
    // month's start, and January and February move to the next civil year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The inverse of civilFromDays: January and February count in the previous year, and 1 January
    // 1970 comes out as 0 (era 4, doe 135080).
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

bool oleDateToCalendar(double date, CalendarTime& out) {
    if (!std::isfinite(date) || date < kMinDate || date >= kMaxDate) return false;
    double whole = std::trunc(date);
    // The time is the fraction's magnitude rounded to a second: -1.25 gives day -1 and 21600
    // seconds, which is 06:00 on 29 December 1899.
    int64_t seconds = std::llround(std::fabs(date - whole) * 86400.0);
    auto day = static_cast<int64_t>(whole);
    // Rounding can reach a whole day: 0.999999 rounds to 86400 seconds and becomes 00:00 of day 1.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    int64_t y;
    unsigned m, d;
    const int64_t unixDay = day + kOleEpochFromUnix;
    civilFromDays(unixDay, y, m, d);
    // Years outside 100..9999 are rejected even inside the numeric range, and out is left as it
    // was.
    if (y < 100 || y > 9999) return false;
    CalendarTime t;
    t.year = static_cast<uint16_t>(y);
    t.month = static_cast<uint16_t>(m);
    t.day = static_cast<uint16_t>(d);
    t.dayOfWeek =
        static_cast<uint16_t>(((unixDay % 7) + 7 + 4) % 7); // 1 January 1970 was a Thursday
    t.hour = static_cast<uint16_t>(seconds / 3600);
    t.minute = static_cast<uint16_t>(seconds / 60 % 60);
    t.second = static_cast<uint16_t>(seconds % 60);
    out = t;
    return true;
}

bool calendarToOleDate(const CalendarTime& time, double& out) {
    // Each field is checked only against its own range; dayOfWeek and milliseconds are not read.
    if (time.year < 100 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > 31 || time.hour > 23 || time.minute > 59 || time.second > 59)
        return false;
    const int64_t day = daysFromCivil(time.year, time.month, time.day) - kOleEpochFromUnix;
    const double fraction = (time.hour * 3600.0 + time.minute * 60.0 + time.second) / 86400.0;
    // Before day 0 the time is subtracted: 29 December 1899 06:00 is day -1 with fraction 0.25,
    // giving -1.25.
    out = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return true;
}

} // namespace corvane::platform

namespace corvane::platform {

double localNowOleDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CalendarTime time;
    time.year = static_cast<uint16_t>(local.tm_year + 1900);
    time.month = static_cast<uint16_t>(local.tm_mon + 1);
    time.day = static_cast<uint16_t>(local.tm_mday);
    time.hour = static_cast<uint16_t>(local.tm_hour);
    time.minute = static_cast<uint16_t>(local.tm_min);
    time.second = static_cast<uint16_t>(std::min(local.tm_sec, 59)); // a leap second counts as :59
    double date = 0;
    // If the local year falls outside 100..9999 the conversion fails and 0 is returned.
    calendarToOleDate(time, date);
    return date;
}

} // namespace corvane::platform
