/*
 * Sends each reported message to up to three places: the systemd journal, standard error, and an
 * optional file named by an environment variable. Each sink is chosen per call, so the journal's
 * result and the variable's current value decide where every single message goes.
 */
#include "platform/service/EventLog.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace corvane::service {
namespace {

// Syslog priorities: error 3, warning 4, and 6 for every other type, information included.
int priorityOf(uint16_t type) {
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
        return 3;
    case EVENTLOG_WARNING_TYPE:
        return 4;
    default:
        return 6;
    }
}

// One write of a whole line with O_APPEND, so lines of several processes never interleave.
void appendLine(const char* path, const std::string& line) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be opened is skipped silently; the journal and standard error still get
    // the message.
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace

EventLog::EventLog(std::string source, bool console)
    : source_(std::move(source)), console_(console) {}

void EventLog::Report(uint16_t type, std::string_view message) const {
    const std::string text(message);
    // The text goes through "%s", so percent signs in a message are not read as format directives.
    // A negative result means the journal did not take the message.
    const int sent = sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%i", priorityOf(type),
                                     "SYSLOG_IDENTIFIER=%s", source_.c_str(), nullptr);
    const std::string line = source_ + ": " + text + "\n";
    if (console_ || sent < 0) std::fputs(line.c_str(), stderr);
    // The variable is read on every report, so setting or clearing it takes effect for the next
    // message. An empty value counts as unset.
    if (const char* file = std::getenv(kEventLogFileVariable); file && *file)
        appendLine(file, line);
}

} // namespace corvane::service
