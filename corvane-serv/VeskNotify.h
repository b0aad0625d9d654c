#pragma once
// The print engine's callback: a job has been spooled. Wakes the worker once, unless the service
// is not ready, has no worker, or print-job notifications are suppressed (DataBase\Cache).

#include "corvane-serv/ServiceState.h"
#include "outside/vesk/VeskInterfaces.h"

namespace corvane::serv {

class VeskNotify : public vesk::IVeskNotify {
public:
    explicit VeskNotify(ServiceState& service) : service_(service) {}
    // The identifier is not used: the worker takes the first waiting job. Always S_OK.
    com::HRESULT OnAddedJob(const std::u16string& id) override;

private:
    ServiceState& service_;
};

} // namespace corvane::serv
