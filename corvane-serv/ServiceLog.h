#pragma once
// Where the service's components report what an administrator must see (failed conversions, a
// worker that ended on an error). The host points it at the event log; by default each message
// goes to standard error as one line.

#include <functional>
#include <string>

namespace corvane::serv {

enum class LogLevel { Information, Warning, Error };

using ServiceLog = std::function<void(LogLevel, const std::string&)>;

// Writes "corvane-serv: <level>: <message>" to standard error.
void LogToStandardError(LogLevel level, const std::string& message);

} // namespace corvane::serv
