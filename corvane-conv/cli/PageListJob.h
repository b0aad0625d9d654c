#pragma once
// Print jobs for the command line: page files named one by one, and a wrapper that reports each
// page as the builder asks for it.

#include "outside/vesk/VeskInterfaces.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::conv {

// A job whose pages are the given metafiles, in order.
class PageListJob : public vesk::IVeskJobInfo {
public:
    explicit PageListJob(std::vector<std::string> pages) : pages_(std::move(pages)) {}
    // "TotalPages" and "ID"; E_INVALIDARG for other names.
    std::u16string GetJobProperty(const std::u16string& name) override;
    // E_INVALIDARG for a page outside 1 to the page count.
    std::u16string GetPageFile(int32_t page) override;

private:
    std::vector<std::string> pages_;
};

// Passes every call on to `job`, telling `onPage` of each page file asked for.
class ReportingJob : public vesk::IVeskJobInfo {
public:
    ReportingJob(com::ComPtr<vesk::IVeskJobInfo> job, std::function<void(int)> onPage)
        : job_(std::move(job)), onPage_(std::move(onPage)) {}
    std::u16string GetJobProperty(const std::u16string& name) override {
        return job_->GetJobProperty(name);
    }
    std::u16string GetPageFile(int32_t page) override {
        onPage_(page);
        return job_->GetPageFile(page);
    }

private:
    com::ComPtr<vesk::IVeskJobInfo> job_;
    std::function<void(int)> onPage_;
};

} // namespace corvane::conv
