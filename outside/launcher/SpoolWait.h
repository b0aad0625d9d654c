#pragma once
// Waiting for the service to finish what the converters handed it. The service deletes each
// spooled job of its printer once the job's PDF is written (or its conversion failed), so a spool
// without jobs for that printer means the work is done.

#include "outside/vesk/SpoolFolder.h"
#include "shared/data/ApplicationPaths.h"

#include <chrono>
#include <functional>
#include <string>

namespace corvane::launcher {

// Waits until `spool` holds no complete job of `printerGuid`. `stillWaiting` is called once when
// some are still there after a second. False when some are still there after `limit`.
bool WaitForSpoolToEmpty(const vesk::SpoolFolder& spool, const std::string& printerGuid,
                         std::chrono::milliseconds limit, const std::function<void()>& stillWaiting = {});

// The same for the spool of this installation (VESK_SPOOL_DIR) and the printer named by the
// preferences of the deliverable at `paths`; throws when the preferences cannot be read.
bool WaitForServiceToFinish(std::chrono::milliseconds limit, const std::function<void()>& stillWaiting = {},
                            const ApplicationPaths& paths = ApplicationPaths::Instance());

} // namespace corvane::launcher
