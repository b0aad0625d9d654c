/*
 * Opens the D-Bus connection that COM calls travel on, choosing the bus from the CORVANE_COM_BUS
 * environment variable. Also probes whether a bus answers at a given address.
 */
#include "platform/com/BusConnection.h"

#include "platform/com/ComError.h"

#include <cstdlib>
#include <string_view>

namespace corvane::com::detail {

std::unique_ptr<sdbus::IConnection> OpenBus() {
    const char* which = std::getenv("CORVANE_COM_BUS");
    // Only the exact value "system" selects the system bus; unset or any other value means the
    // session bus.
    bool system = which && std::string_view(which) == "system";
    try {
        return system ? sdbus::createSystemBusConnection() : sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& e) {
        throw ComError(RPC_S_SERVER_UNAVAILABLE, std::string("cannot connect to the ") +
                                                     (system ? "system" : "session") +
                                                     " bus: " + e.getMessage());
    }
}

bool BusAnswersAt(const std::string& address) {
    try {
        // The connection is made only as a probe and is dropped on return.
        auto connection = sdbus::createSessionBusConnectionWithAddress(address);
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

} // namespace corvane::com::detail
