#pragma once
// The builder's entry: one print job and its meta-job become a saved PDF.

#include "outside/vesk/VeskInterfaces.h"
#include "platform/com/RefCounted.h"

#include <atomic>

namespace pdf {
class CPDFDocument;
}

namespace corvane::conv {

// Filled by the caller; read only here.
struct CPDFConvertInfo {
    bool preview = false; // open the saved PDF for the console user
};

// Set by another thread to stop a conversion; only ever goes from false to true. Read between
// steps, never written here.
struct IStopThread {
    std::atomic<bool> stop{false};
};

class CPDFConvert {
public:
    // Adds the job's pages to `document`, trims them to the meta-job's page size, adds the
    // meta-job's structure and saves the file at the meta-job's PDF path. Returns S_OK when the
    // file was saved; S_FALSE, also a success, when a stop request ended the run before the save
    // (nothing is saved then), so the caller can tell a finished pair from an interrupted one; or
    // E_FAIL: no pages, a meta-job that is no meta-job, a failure of the print job or the library
    // outside the structure steps, or a failed save.
    static long Convert(pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>& job,
                        const char16_t* metaJob, const IStopThread* stop,
                        const CPDFConvertInfo* info);
};

} // namespace corvane::conv
