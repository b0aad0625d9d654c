#pragma once
// The engine's notification sent to the class registered for it, wherever that class is served:
// each notification creates an object of the class (in this process when registered here,
// otherwise through its local server, which activation starts) and calls its "OnAddedJob"
// late-bound by name.

#include "outside/vesk/VeskInterfaces.h"
#include "platform/com/Interfaces.h"

namespace corvane::vesk {

class RemoteVeskNotify : public IVeskNotify {
public:
    explicit RemoteVeskNotify(const com::CLSID& clsid) : clsid_(clsid) {}

    // The callee's result; a failure (no server, server gone, call refused) is returned, never
    // thrown, and the thread's error information says what happened. The job stays spooled
    // either way, and a service that starts later takes the jobs that wait.
    com::HRESULT OnAddedJob(const std::u16string& id) override;

private:
    com::CLSID clsid_;
};

} // namespace corvane::vesk
