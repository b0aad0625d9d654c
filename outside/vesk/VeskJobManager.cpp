/*
 * Serves the job manager and job objects over a SpoolFolder. GetJob and DeleteJob locate a job by
 * identifier through findJob, and EnumJobs copies a printer's identifiers into an enumerator.
 * VeskJobInfo answers from the folder and properties captured at lookup. Unknown jobs, pages and
 * properties are raised as com::ComError with E_INVALIDARG.
 */
#include "outside/vesk/VeskJobManager.h"

#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace corvane::vesk {

namespace fs = std::filesystem;
using platform::toUtf16;
using platform::toUtf8;

namespace {

// Walks a copy of the identifiers taken when EnumJobs ran, so jobs added or deleted later do not
// change what it hands out. pos_ is the index of the next one.
class JobEnumerator : public IEnumVeskJobs {
public:
    explicit JobEnumerator(std::vector<std::u16string> ids) : ids_(std::move(ids)) {}
    com::HRESULT Next(std::u16string& id) override {
        if (pos_ >= ids_.size()) return com::S_FALSE;
        id = ids_[pos_++];
        return com::S_OK;
    }
    // Moves at most to the end. Example: five ids and pos_ 5, then Skip(1): left is 0, pos_ stays
    // 5, and 1 > 0 gives S_FALSE.
    com::HRESULT Skip(uint32_t count) override {
        size_t left = ids_.size() - pos_;
        pos_ += std::min<size_t>(left, count);
        return count <= left ? com::S_OK : com::S_FALSE;
    }
    void Reset() override { pos_ = 0; }

private:
    std::vector<std::u16string> ids_;
    size_t pos_ = 0;
};

// Numbers deletions within the process. Together with the process id in the hidden name, this
// keeps two concurrent deletions from choosing the same target folder.
std::atomic<unsigned> deletionCounter{0};

} // namespace

VeskJobManager::VeskJobManager(SpoolFolder spool) : spool_(std::move(spool)) {}

com::ComPtr<IVeskJobInfo> VeskJobManager::GetJob(const std::u16string& id) {
    auto job = spool_.findJob(toUtf8(id));
    if (!job) throw com::ComError(com::E_INVALIDARG, "no print job " + toUtf8(id));
    return com::ComPtr<IVeskJobInfo>(new VeskJobInfo(std::move(*job)));
}

void VeskJobManager::DeleteJob(const std::u16string& id) {
    auto job = spool_.findJob(toUtf8(id));
    if (!job) throw com::ComError(com::E_INVALIDARG, "no print job " + toUtf8(id));
    // Renaming to a hidden name takes the job out of every listing at once; the files go after.
    auto hidden = job->folder.parent_path() /
                  (".deleted-" + std::to_string(::getpid()) + "-" +
                   std::to_string(deletionCounter++) + "-" + job->folder.filename().string());
    std::error_code ec;
    fs::rename(job->folder, hidden, ec);
    if (ec)
        throw com::ComError(com::E_FAIL,
                            "cannot delete print job " + toUtf8(id) + ": " + ec.message());
    // Once renamed, the job is already gone from listings and lookups. The error from removing its
    // files stays in ec and is not raised.
    fs::remove_all(hidden, ec);
}

com::ComPtr<IEnumVeskJobs> VeskJobManager::EnumJobs(const std::u16string& printerGuid) {
    std::vector<std::u16string> ids;
    for (const auto& id : spool_.listJobIds(toUtf8(printerGuid)))
        ids.push_back(toUtf16(id));
    return com::ComPtr<IEnumVeskJobs>(new JobEnumerator(std::move(ids)));
}

VeskJobInfo::VeskJobInfo(SpooledJob job) : job_(std::move(job)) {}

std::u16string VeskJobInfo::GetJobProperty(const std::u16string& name) {
    auto it = job_.properties.find(toUtf8(name));
    if (it == job_.properties.end())
        throw com::ComError(com::E_INVALIDARG, "the print job has no property " + toUtf8(name));
    return toUtf16(it->second);
}

std::u16string VeskJobInfo::GetPageFile(int32_t page) {
    // TotalPages is parsed as decimal, and pages 1 to that count are accepted. With "2", pages 0,
    // -1 and 3 throw.
    long total = std::strtol(job_.properties["TotalPages"].c_str(), nullptr, 10);
    if (page < 1 || page > total)
        throw com::ComError(com::E_INVALIDARG, "the print job has no page " + std::to_string(page));
    return toUtf16((job_.folder / SpoolFolder::pageFileName(page)).string());
}

} // namespace corvane::vesk
