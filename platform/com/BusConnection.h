#pragma once
// The bus COM calls travel on: the session bus, or the system bus when CORVANE_COM_BUS=system.

#include <memory>
#include <sdbus-c++/sdbus-c++.h>

namespace corvane::com::detail {

// Throws ComError(RPC_S_SERVER_UNAVAILABLE) when the bus cannot be reached.
std::unique_ptr<sdbus::IConnection> OpenBus();

} // namespace corvane::com::detail
