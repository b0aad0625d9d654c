/*
 * Two sinks for ServiceLog: one prints each message as a line on standard error, the other
 * forwards it to an event log. Both map Error and Warning to their own kinds and every other level
 * to information.
 */
#include "corvane-serv/ServiceLog.h"

#include "platform/service/EventLog.h"

#include <cstdio>

namespace corvane::serv {

void LogToStandardError(LogLevel level, const std::string& message) {
    const char* name = level == LogLevel::Error     ? "error"
                       : level == LogLevel::Warning ? "warning"
                                                    : "information";
    std::fprintf(stderr, "corvane-serv: %s: %s\n", name, message.c_str());
}

ServiceLog ToEventLog(const service::EventLog& log) {
    // The lambda captures the log by reference, so each call reaches the EventLog object that was
    // passed in.
    return [&log](LogLevel level, const std::string& message) {
        log.Report(level == LogLevel::Error     ? service::EVENTLOG_ERROR_TYPE
                   : level == LogLevel::Warning ? service::EVENTLOG_WARNING_TYPE
                                                : service::EVENTLOG_INFORMATION_TYPE,
                   message);
    };
}

} // namespace corvane::serv
