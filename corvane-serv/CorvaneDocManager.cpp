#include "corvane-serv/CorvaneDocManager.h"

namespace corvane::serv {

com::HRESULT CorvaneDocManager::AddMetaJob(const std::u16string& guidString,
                                           const std::u16string& xmlString) {
    return service_.WhileReady([&] {
        MetaJobStore* store = service_.Store();
        if (!store) return com::E_FAIL;
        // A meta-job that is pending already (a retried call) is accepted as it stands.
        store->Add(guidString, xmlString);
        return com::S_OK;
    });
}

} // namespace corvane::serv
