#include "corvane-serv/CorvaneDocManager.h"

namespace corvane::serv {

com::HRESULT CorvaneDocManager::AddMetaJob(const std::u16string& guidString,
                                           const std::u16string& xmlString) {
    return service_.WhileReady([&] {
        MetaJobStore* store = service_.Store();
        if (!store) return com::E_FAIL;
        store->Add(guidString, xmlString);
        return com::S_OK;
    });
}

} // namespace corvane::serv
