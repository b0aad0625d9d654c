#pragma once
// The bus COM calls travel on: the session bus, or the system bus when CORVANE_COM_BUS=system.

#include <memory>
#include <string>
#include <sdbus-c++/sdbus-c++.h>

namespace corvane::com::detail {

// Throws ComError(RPC_S_SERVER_UNAVAILABLE) when the bus cannot be reached.
std::unique_ptr<sdbus::IConnection> OpenBus();

// Whether a bus answers at `address` ("unix:path=..."). A bus daemon's socket file appears
// before the daemon listens on it, so its presence alone does not say the bus is ready.
bool BusAnswersAt(const std::string& address);

} // namespace corvane::com::detail
