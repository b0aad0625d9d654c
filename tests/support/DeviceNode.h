#pragma once
// A character device for tests that write into one, chosen so that no test can destroy a device
// of the machine: a node of the test's own in `folder` with the numbers of a memory device (1,3
// is /dev/null, 1,7 is /dev/full) where the process may make one; otherwise the machine's own
// /dev/<name>, but only when this process cannot rename anything in /dev. Empty when neither holds
// (a test then skips that case).

#include <filesystem>

namespace corvane::test {

std::filesystem::path SafeCharacterDevice(const std::filesystem::path& folder, const char* name,
                                          unsigned minor);

} // namespace corvane::test
