#include "corvane-serv/ServiceLog.h"

#include <cstdio>

namespace corvane::serv {

void LogToStandardError(LogLevel level, const std::string& message) {
    const char* name = level == LogLevel::Error     ? "error"
                       : level == LogLevel::Warning ? "warning"
                                                    : "information";
    std::fprintf(stderr, "corvane-serv: %s: %s\n", name, message.c_str());
}

} // namespace corvane::serv
