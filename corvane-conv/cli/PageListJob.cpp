/*
 * Answers the two questions the converter asks of a command-line job, its property values and the
 * file behind each page, from the list of page files it was built with.
 */
#include "corvane-conv/cli/PageListJob.h"

#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

namespace corvane::conv {

std::u16string PageListJob::GetJobProperty(const std::u16string& name) {
    if (name == u"TotalPages") return platform::toUtf16(std::to_string(pages_.size()));
    if (name == u"ID") return u"command-line";
    throw com::ComError(com::E_INVALIDARG, "the job has no property " + platform::toUtf8(name));
}

std::u16string PageListJob::GetPageFile(int32_t page) {
    // Pages count from 1, so page 1 is pages_[0]; zero, negative numbers and numbers past the list
    // throw instead of indexing.
    if (page < 1 || static_cast<size_t>(page) > pages_.size())
        throw com::ComError(com::E_INVALIDARG, "the job has no page " + std::to_string(page));
    return platform::toUtf16(pages_[static_cast<size_t>(page) - 1]);
}

} // namespace corvane::conv
