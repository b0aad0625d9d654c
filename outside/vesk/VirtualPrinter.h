#pragma once
// The virtual printer: takes the pages of a printed document as metafiles, spools them as one job
// and tells the registered notification target that a job was added.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outside/vesk/SpoolFolder.h"
#include "outside/vesk/VeskInterfaces.h"

namespace corvane::vesk {

class VirtualPrinter;

// One document being printed. Pages are written as they come; the job appears in the spool only
// when Finish() succeeds. A job that is destroyed unfinished leaves nothing behind.
class PrintJob {
public:
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Appends one page (the bytes of a metafile).
    void AddPage(const std::vector<uint8_t>& metafile);
    // Publishes the job and notifies; returns its identifier.
    std::u16string Finish();
    int PageCount() const { return pages_; }

private:
    friend class VirtualPrinter;
    PrintJob(const VirtualPrinter& printer, std::string document);

    const VirtualPrinter& printer_;
    std::string id_;
    std::string document_;
    std::filesystem::path building_;
    int pages_ = 0;
    bool finished_ = false;
};

class VirtualPrinter {
public:
    VirtualPrinter(std::string printerGuid, SpoolFolder spool = SpoolFolder::Default());

    const std::string& Guid() const { return guid_; }
    const SpoolFolder& Spool() const { return spool_; }
    // The target told of every finished job (none: nobody is told).
    void SetNotify(com::ComPtr<IVeskNotify> notify) { notify_ = std::move(notify); }

    std::unique_ptr<PrintJob> Start(const std::string& documentName) const;

private:
    friend class PrintJob;
    std::string guid_;
    SpoolFolder spool_;
    com::ComPtr<IVeskNotify> notify_;
};

} // namespace corvane::vesk
