#pragma once
// The job manager object and the job objects over the spool folder.

#include "outside/vesk/SpoolFolder.h"
#include "outside/vesk/VeskInterfaces.h"

namespace corvane::vesk {

class VeskJobManager : public IVeskJobManager {
public:
    explicit VeskJobManager(SpoolFolder spool = SpoolFolder::Default());

    // E_INVALIDARG when no complete job has this identifier.
    com::ComPtr<IVeskJobInfo> GetJob(const std::u16string& id) override;
    // E_INVALIDARG when no complete job has this identifier; E_FAIL when it cannot be removed.
    void DeleteJob(const std::u16string& id) override;
    com::ComPtr<IEnumVeskJobs> EnumJobs(const std::u16string& printerGuid) override;

private:
    SpoolFolder spool_;
};

class VeskJobInfo : public IVeskJobInfo {
public:
    explicit VeskJobInfo(SpooledJob job);
    // E_INVALIDARG for a property the job does not have.
    std::u16string GetJobProperty(const std::u16string& name) override;
    // E_INVALIDARG for a page outside 1 to TotalPages.
    std::u16string GetPageFile(int32_t page) override;

private:
    SpooledJob job_;
};

} // namespace corvane::vesk
