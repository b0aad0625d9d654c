#pragma once
// Where the service's components report what an administrator must see (failed conversions, a
// worker that ended on an error). The host points it at the event log; by default each message
// goes to standard error as one line.

#include <functional>
#include <string>

namespace corvane::service {
class EventLog;
}

namespace corvane::serv {

enum class LogLevel { Information, Warning, Error };

using ServiceLog = std::function<void(LogLevel, const std::string&)>;

// Writes "corvane-serv: <level>: <message>" to standard error.
void LogToStandardError(LogLevel level, const std::string& message);

// Reports each message to `log` (the journal) with the event type of its level; `log` must
// outlive the returned sink.
ServiceLog ToEventLog(const service::EventLog& log);

} // namespace corvane::serv
