#pragma once
// The event log: a service's messages go to the journal with the service name as
// SYSLOG_IDENTIFIER (information as priority 6, warning 4, error 3), and to standard error when
// the process does not run as a service or when the journal cannot be reached, so no message is
// lost. CORVANE_EVENT_LOG_FILE, when set, names a file to which each message is also appended as
// one line "<source>: <message>" (tests, and machines without a journal).

#include "platform/service/ServiceTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::service {

inline constexpr const char* kEventLogFileVariable = "CORVANE_EVENT_LOG_FILE";

class EventLog {
public:
    // `source` names the sender; `console` writes every message to standard error as well.
    EventLog(std::string source, bool console);

    // Reports one message of an event type (EVENTLOG_INFORMATION_TYPE ...).
    void Report(uint16_t type, std::string_view message) const;
    void SetConsole(bool console) { console_ = console; }
    const std::string& Source() const { return source_; }

private:
    std::string source_;
    bool console_;
};

} // namespace corvane::service
