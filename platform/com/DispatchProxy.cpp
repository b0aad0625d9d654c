/*
 * Keeps the process-wide table from interface IID to proxy factory. The registration macros fill
 * it at start-up, and MakeInterfaceProxy reads it under one mutex.
 */
#include "platform/com/DispatchProxy.h"

#include <map>
#include <mutex>

namespace corvane::com {

namespace {
struct ProxyTable {
    std::mutex lock;
    std::map<IID, ProxyFactory, GuidLess> factories;
};
// A function-local static, so the table exists before any static registration in another
// translation unit uses it.
ProxyTable& Proxies() {
    static ProxyTable table;
    return table;
}
} // namespace

void RegisterInterfaceProxy(const IID& iid, ProxyFactory factory) {
    auto& t = Proxies();
    std::lock_guard guard(t.lock);
    t.factories[iid] = std::move(factory);
}

std::optional<ComPtr<IUnknown>> MakeInterfaceProxy(const IID& iid, ComPtr<IDispatch> remote) {
    ProxyFactory factory;
    {
        auto& t = Proxies();
        std::lock_guard guard(t.lock);
        auto it = t.factories.find(iid);
        if (it == t.factories.end()) return std::nullopt;
        factory = it->second;
    }
    // The factory runs on a copy, outside the lock.
    return factory(std::move(remote));
}

} // namespace corvane::com
