/*
 * Finds the process that owns an application's bus name through the bus daemon, sends it SIGTERM,
 * and polls every 50 ms until the name is released or the limit passes. Any exception from the bus
 * is read as no server running.
 */
#include "corvane-serv/RunningServer.h"

#include "platform/com/BusConnection.h"
#include "platform/com/BusNames.h"

#include <csignal>
#include <sdbus-c++/sdbus-c++.h>
#include <thread>

namespace corvane::serv {
namespace {

constexpr const char* kBusService = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

bool hasOwner(sdbus::IProxy& bus, const std::string& name) {
    bool owned = false;
    bus.callMethod("NameHasOwner")
        .onInterface(kBusService)
        .withArguments(name)
        .storeResultsTo(owned);
    return owned;
}

} // namespace

RunningServerStop StopRunningServer(const com::IID& appId, std::chrono::milliseconds limit) {
    try {
        auto connection = com::detail::OpenBus();
        auto bus = sdbus::createProxy(*connection, kBusService, kBusPath);
        const auto name = com::BusNameForApp(appId);
        if (!hasOwner(*bus, name)) return RunningServerStop::NotRunning;
        uint32_t pid = 0;
        // The daemon reports the owner's process id; a pid of 0 or a failing kill means the
        // process could not be signalled.
        bus->callMethod("GetConnectionUnixProcessID")
            .onInterface(kBusService)
            .withArguments(name)
            .storeResultsTo(pid);
        if (pid == 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
            return RunningServerStop::StillRunning;
        // Measured on the steady clock, so a change of the system clock neither stretches nor cuts
        // the wait.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (hasOwner(*bus, name)) {
            if (std::chrono::steady_clock::now() >= until) return RunningServerStop::StillRunning;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return RunningServerStop::Stopped;
    } catch (const std::exception&) {
        // No bus (or it went away): no server can be reached either.
        return RunningServerStop::NotRunning;
    }
}

} // namespace corvane::serv
