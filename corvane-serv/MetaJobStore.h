#pragma once
// The pending meta-jobs in the order they were added, and the store file that keeps them across
// restarts. Every access to the list is guarded by one lock, so the service's call threads, the
// worker and the host may use the store at once.
//
// The store file is an XML document whose root holds each pending meta-job's own root element
// (which carries its GUID attribute), in list order. Once loaded, the file is rewritten whenever
// the list changes, as a whole new file that replaces the old one and is readable by its owner
// only (meta-jobs carry passwords), so a service that is killed loses no meta-job.

#include "corvane-serv/MetaJob.h"
#include "corvane-serv/ServiceLog.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::serv {

class MetaJobStore {
public:
    explicit MetaJobStore(ServiceLog log = LogToStandardError);

    // Appends a copy of the meta-job; false when the same meta-job (the same GUID and the same
    // document) is pending already: a client whose call was answered by a service that died
    // before the answer arrived hands it in again, and a second copy would never pair. Another
    // document under a pending GUID is appended.
    bool Add(std::u16string guid, std::u16string xml);
    // The first added meta-job whose GUID occurs in `text` (case-sensitive). An empty GUID
    // occurs in every text and would claim any print job; it never pairs.
    std::optional<MetaJob> FindInText(std::u16string_view text) const;
    // Removes the first added meta-job with exactly this GUID; false when there is none.
    bool Remove(const std::u16string& guid);

    size_t Count() const;
    std::vector<MetaJob> Snapshot() const;

    // Reads the store file at `path` (a system path) and appends its meta-jobs. A missing or
    // unreadable file, or one without a root element, gives no meta-job. From then on every change
    // rewrites that file.
    void Load(const std::string& path);
    // Writes the store file to `path`, or to the loaded path when `path` is empty. False when it
    // could not be written (the reason goes to the log).
    bool Save(const std::string& path = {});

private:
    struct Entry {
        uint64_t order;
        MetaJob job;
        // The meta-job's root element as the store file holds it; empty when the text does not
        // parse, and such a meta-job (which no conversion could read) is left out of the file.
        std::string element;
    };
    using List = std::list<Entry>;

    void Index(List::iterator entry);
    void Unindex(List::iterator entry);
    // Writes the file from the list; the lock is held.
    bool WriteLocked(const std::string& path);

    ServiceLog log_;
    mutable std::mutex mutex_;
    List list_;
    uint64_t nextOrder_ = 0;
    // GUID → its entries, oldest first; and how many indexed GUIDs have each length, so that a
    // text is searched once per length instead of once per meta-job.
    std::unordered_map<std::u16string, std::list<List::iterator>> byGuid_;
    std::map<size_t, size_t> guidLengths_;
    std::string path_;
};

} // namespace corvane::serv
