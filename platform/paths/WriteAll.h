#pragma once
// Writing every byte to a descriptor: short writes and interruptions are gone on from, and a pipe
// whose reader has left gives an error (EPIPE) instead of ending the process with SIGPIPE.

#include <string_view>

namespace corvane::platform {

// False with errno when not everything could be written.
bool WriteAll(int fd, std::string_view bytes);

// Copies the whole content of the file open as `from` (read from its start) into `to`.
bool CopyAll(int from, int to);

} // namespace corvane::platform
