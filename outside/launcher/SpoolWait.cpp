/*
 * Polls a spool folder every 100 ms until it lists no jobs for one printer, and gives up at a time
 * limit. WaitForServiceToFinish reads the printer GUID from the preferences and waits on the
 * default spool.
 */
#include "outside/launcher/SpoolWait.h"

#include "shared/preferences/Preferences.h"

#include <thread>

namespace corvane::launcher {

bool WaitForSpoolToEmpty(const vesk::SpoolFolder& spool, const std::string& printerGuid,
                         std::chrono::milliseconds limit, const std::function<void()>& stillWaiting) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool told = false;
    while (!spool.listJobIds(printerGuid).empty()) {
        const auto waited = Clock::now() - start;
        // The limit is checked before sleeping. With a limit of 0 ms, a listed job returns false
        // at once, while an empty spool still returns true.
        if (waited >= limit) return false;
        if (!told && waited >= std::chrono::seconds(1)) {
            told = true;
            if (stillWaiting) stillWaiting();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool WaitForServiceToFinish(std::chrono::milliseconds limit, const std::function<void()>& stillWaiting,
                            const ApplicationPaths& paths) {
    return WaitForSpoolToEmpty(vesk::SpoolFolder::Default(), Preferences(paths).GetPrinterGuid(), limit,
                               stillWaiting);
}

} // namespace corvane::launcher
