/*
 * Gives a note an OLE date. It reads a document's built-in "Last Save Time" through automation.
 * When the document has no Path, the property cannot be read or its value is neither a date nor a
 * double, it uses the current local time, converted with the platform's calendar-to-OLE function.
 */
#include "CORVANE/converters/OfficeDates.h"

#include "CORVANE/converters/AutomationObjects.h"
#include "platform/time/OleDate.h"

#include <ctime>

namespace corvane::converters {

namespace {

double NowOleDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    platform::CalendarTime time;
    time.year = static_cast<uint16_t>(local.tm_year + 1900);
    time.month = static_cast<uint16_t>(local.tm_mon + 1);
    time.day = static_cast<uint16_t>(local.tm_mday);
    time.hour = static_cast<uint16_t>(local.tm_hour);
    time.minute = static_cast<uint16_t>(local.tm_min);
    time.second = static_cast<uint16_t>(local.tm_sec);
    double date = 0;
    platform::calendarToOleDate(time, date);
    return date;
}

} // namespace

double LastSaveTimeOrNow(com::IDispatch* document) {
    try {
        // An empty Path means the document was never saved, so it has no save time of its own.
        if (com::GetProperty(document, u"Path").ToString().empty()) return NowOleDate();
        const auto properties = HeldProperty(document, u"BuiltInDocumentProperties");
        const auto item = HeldProperty(properties.get(), u"Item", {com::Variant(u"Last Save Time")});
        const com::Variant value = com::GetProperty(item.get(), u"Value");
        // Only a date or a double variant is used; any other type falls through to the current
        // time.
        if (value.vt() == com::VT_DATE || value.vt() == com::VT_R8) return value.ToR8();
    } catch (const std::exception&) {
        // Unknown: the conversion's time stands for it.
    }
    return NowOleDate();
}

} // namespace corvane::converters
