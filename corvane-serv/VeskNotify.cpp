/*
 * Wakes the worker for a spooled print job through WhileReady; the call's own result is ignored.
 */
#include "corvane-serv/VeskNotify.h"

namespace corvane::serv {

com::HRESULT VeskNotify::OnAddedJob(const std::u16string&) {
    service_.WhileReady([&] {
        if (JobThread* worker = service_.Worker(); worker && !service_.NotificationsSuppressed())
            worker->ReleaseJob();
        return com::S_OK;
    });
    return com::S_OK;
}

} // namespace corvane::serv
