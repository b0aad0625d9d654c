/*
 * Picks a character device for a test. It first tries its own node in `folder` with major 1 and
 * the given minor, kept only if it can also be opened for writing, and removed otherwise. Failing
 * that, it falls back to the machine's device under the guard below, or else returns an empty
 * path.
 */
#include "support/DeviceNode.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace corvane::test {

std::filesystem::path SafeCharacterDevice(const std::filesystem::path& folder, const char* name,
                                          unsigned minor) {
    const auto own = folder / name;
    if (::mknod(own.c_str(), S_IFCHR | 0600, makedev(1, minor)) == 0) {
        // A folder mounted without devices refuses to open the node.
        const int probe = ::open(own.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe >= 0) {
            ::close(probe);
            return own;
        }
        ::unlink(own.c_str());
    }
    const std::filesystem::path machine = std::string("/dev/") + name;
    // The process must be unable to write in /dev, so it cannot replace anything there, yet still
    // able to write to the device itself.
    if (::access("/dev", W_OK) != 0 && ::access(machine.c_str(), W_OK) == 0) return machine;
    return {};
}

} // namespace corvane::test
