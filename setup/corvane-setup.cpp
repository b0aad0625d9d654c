// corvane-setup: sets the installed corvane up for the user who runs it (data folder, service,
// converter classes, Office add-in, context-menu handler, desktop entries, virtual printer), or
// with --remove takes all of it away again.

#include "setup/Installation.h"

#include <cstdio>
#include <cstring>

namespace {

// Printed to stdout for --help or -h, and to stderr after an unknown option.
const char kUsage[] = R"(usage: corvane-setup [--remove] [--quiet]

Sets corvane up for the current user from the installation this program belongs to: copies the
data folder, registers the conversion service (systemd user unit, D-Bus activation), the
converter classes, the Office add-in, the file manager's context-menu handler and desktop entries,
and installs the virtual printer "corvane PDF" with its About page. Afterwards
`corvane convert FILE` works.

  --remove   unregister and remove everything the set-up made (the user's data folder with its
             preferences and profiles included)
  --quiet    report failures only
  --if-needed  do nothing when this user's set-up is already there (the desktop session runs
             `corvane-setup --quiet --if-needed` at login, so a packaged installation needs no
             step of its own)

Exit status: 0 when every step succeeded, 1 when a step failed, 2 for bad usage.
)";

} // namespace

int main(int argc, char** argv) {
    bool remove = false, quiet = false, ifNeeded = false;
    // Options are read left to right: --help stops at once with status 0 and an unknown option
    // with status 2, whichever comes first.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--remove")) remove = true;
        else if (!std::strcmp(argv[i], "--quiet")) quiet = true;
        else if (!std::strcmp(argv[i], "--if-needed")) ifNeeded = true;
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "corvane-setup: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    const auto layout = corvane::setup::LayoutOfThisInstallation();
    // --if-needed only skips an install; with --remove it has no effect.
    if (ifNeeded && !remove && corvane::setup::IsSetUp(layout)) return 0;
    // Failures always go to stderr; successful steps go to stdout unless --quiet is given.
    auto report = [quiet](bool ok, const std::string& step) {
        if (!ok) std::fprintf(stderr, "failed: %s\n", step.c_str());
        else if (!quiet) std::printf("ok:     %s\n", step.c_str());
    };
    const bool ok = remove ? corvane::setup::Remove(layout, report) : corvane::setup::Install(layout, report);
    // A failed step gives 1 even though the remaining steps still ran.
    return ok ? 0 : 1;
}
