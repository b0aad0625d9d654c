#pragma once
// The print engine's published objects: the job manager, one job's information and the job
// enumerator, plus the callback the engine calls when a job has been spooled. Methods raise a
// failure as com::ComError at the call site, the way the callers expect a failed result.

#include <cstdint>
#include <string>

#include "platform/com/HResult.h"
#include "platform/com/RefCounted.h"

namespace corvane::vesk {

class IVeskJobInfo : public com::RefCounted {
public:
    // "TotalPages" (decimal page count), "ID" (the identifier GetJob and DeleteJob take),
    // "Printer" (the printer's GUID), "Document" (the printed document's name).
    virtual std::u16string GetJobProperty(const std::u16string& name) = 0;
    // Full path of page `page`'s metafile, pages counted from 1.
    virtual std::u16string GetPageFile(int32_t page) = 0;
};

// Walks the identifiers of a printer's waiting jobs, oldest first, as they were when listed.
class IEnumVeskJobs : public com::RefCounted {
public:
    // S_OK with the next identifier while items remain, S_FALSE at the end.
    virtual com::HRESULT Next(std::u16string& id) = 0;
    // S_OK when `count` items were skipped, S_FALSE when the end came first.
    virtual com::HRESULT Skip(uint32_t count) = 0;
    virtual void Reset() = 0;
};

class IVeskJobManager : public com::RefCounted {
public:
    virtual com::ComPtr<IVeskJobInfo> GetJob(const std::u16string& id) = 0;
    virtual void DeleteJob(const std::u16string& id) = 0;
    virtual com::ComPtr<IEnumVeskJobs> EnumJobs(const std::u16string& printerGuid) = 0;
};

// Called by the engine after a job has been spooled completely.
class IVeskNotify : public com::RefCounted {
public:
    virtual com::HRESULT OnAddedJob(const std::u16string& id) = 0;
};

} // namespace corvane::vesk
