#pragma once
// Where the Office converters hand in meta-jobs.

#include "corvane-serv/ServiceState.h"

#include <string>

namespace corvane::serv {

class CorvaneDocManager {
public:
    explicit CorvaneDocManager(ServiceState& service) : service_(service) {}

    // Stores a copy of the GUID and the meta-job text as a pending meta-job (and so in the store
    // file) and returns S_OK; E_FAIL, storing nothing, while the service is not ready. Neither
    // argument is examined, and the worker is not woken: the print job's notification does that.
    com::HRESULT AddMetaJob(const std::u16string& guidString, const std::u16string& xmlString);

private:
    ServiceState& service_;
};

} // namespace corvane::serv
