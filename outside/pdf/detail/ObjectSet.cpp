/*
 * Adds stream objects to the set and looks them up by key. addStream puts the bytes in the shared
 * spool and keeps only the dictionary text, the filter and the spool reference. A non-empty key
 * deduplicates, with the first object under a key winning.
 */
#include "outside/pdf/detail/ObjectSet.h"

namespace pdf::detail {


uint32_t ObjectSet::addStream(std::string dict, std::string filter, std::string_view data, const std::string& key)
{
    if (!key.empty()) {
        std::lock_guard lock(mutex_);
        if (auto it = byKey_.find(key); it != byKey_.end())
            return it->second;
    }
    // The spool append runs outside the lock so other threads can add objects meanwhile.
    const Spool::Ref ref = spool_.append(data);
    std::lock_guard lock(mutex_);
    if (!key.empty()) {
        // Another thread may have added the same object meanwhile; its copy wins.
        if (auto it = byKey_.find(key); it != byKey_.end())
            return it->second;
    }
    objects_.push_back({std::move(dict), std::move(filter), ref});
    // Ids are positions in objects_, in the order objects were added.
    const auto id = uint32_t(objects_.size() - 1);
    if (!key.empty())
        byKey_.emplace(key, id);
    return id;
}

bool ObjectSet::find(const std::string& key, uint32_t& id) const
{
    std::lock_guard lock(mutex_);
    auto it = byKey_.find(key);
    if (it == byKey_.end())
        return false;
    id = it->second;
    return true;
}

} // namespace pdf::detail
