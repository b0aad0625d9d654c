/*
 * Spools print jobs. A PrintJob builds its folder under a hidden ".spooling-<id>" name in the
 * printer's folder and writes one file per page. Finish writes the properties, renames the folder
 * to "<stamp>-<id>" and only then notifies. A job holds a reference to the VirtualPrinter that
 * started it, so the printer must outlive its jobs. completionStamp keeps final names in
 * completion order across threads.
 */
#include "outside/vesk/VirtualPrinter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/guid/Guid.h"
#include "platform/text/Utf16.h"

namespace corvane::vesk {

namespace fs = std::filesystem;

namespace {

// Completion stamps that never repeat or go backwards within the process, so that name order is
// completion order even for jobs finished within one clock tick.
std::string completionStamp() {
    // Shared by every job in the process; it holds the last stamp handed out.
    static std::atomic<int64_t> last{0};
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    int64_t prev = last.load();
    int64_t stamp;
    // If another thread stored a stamp in between, compare_exchange_weak reloads prev and the loop
    // recomputes. Example: now 100 and prev 100 give 101, so equal clock readings still yield
    // increasing stamps.
    do {
        stamp = std::max(now, prev + 1);
    } while (!last.compare_exchange_weak(prev, stamp));
    char text[32];
    // Zero padding to twenty digits makes text order equal numeric order, which the oldest-first
    // listing by name depends on.
    std::snprintf(text, sizeof text, "%020lld", static_cast<long long>(stamp));
    return text;
}

} // namespace

VirtualPrinter::VirtualPrinter(std::string printerGuid, SpoolFolder spool)
    : guid_(std::move(printerGuid)), spool_(std::move(spool)) {}

std::unique_ptr<PrintJob> VirtualPrinter::Start(const std::string& documentName) const {
    return std::unique_ptr<PrintJob>(new PrintJob(*this, documentName));
}

PrintJob::PrintJob(const VirtualPrinter& printer, std::string document)
    : printer_(printer), id_(platform::Guid::create().toString()), document_(std::move(document)) {
    auto folder = printer_.spool_.printerFolder(printer_.guid_);
    fs::create_directories(folder);
    building_ = folder / (".spooling-" + id_);
    // Without an error_code, both calls throw on failure, so no PrintJob exists without its
    // building folder.
    fs::create_directory(building_);
}

PrintJob::~PrintJob() {
    // A job never finished, including one whose Finish threw, removes its building folder. The
    // error_code overload keeps the destructor from throwing.
    if (!finished_) {
        std::error_code ec;
        fs::remove_all(building_, ec);
    }
}

void PrintJob::AddPage(const std::vector<uint8_t>& metafile) {
    if (finished_) throw std::logic_error("the print job is already finished");
    // Pages are numbered from 1. pages_ rises only after a successful write, so after a failed
    // page the next AddPage truncates and rewrites the same file.
    auto file = building_ / SpoolFolder::pageFileName(pages_ + 1);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(metafile.data()), static_cast<std::streamsize>(metafile.size()));
    out.flush();
    if (!out) throw std::runtime_error("cannot spool page " + std::to_string(pages_ + 1) + " to " + file.string());
    ++pages_;
}

std::u16string PrintJob::Finish() {
    if (finished_) throw std::logic_error("the print job is already finished");
    // The properties go in before the rename, so the folder has them when it receives its final,
    // listable name.
    writeProperties(building_ / SpoolFolder::kPropertiesFile, {{"ID", id_},
                                                               {"TotalPages", std::to_string(pages_)},
                                                               {"Printer", printer_.guid_},
                                                               {"Document", document_}});
    auto final = building_.parent_path() / (completionStamp() + "-" + id_);
    // rename throws on failure; finished_ then stays false and the destructor removes the building
    // folder.
    fs::rename(building_, final);
    finished_ = true;
    std::u16string id = platform::toUtf16(id_);
    // The target is told only after the rename, so it can find the job. The returned HRESULT is
    // ignored, so a refused notification leaves the job spooled.
    if (printer_.notify_) printer_.notify_->OnAddedJob(id);
    return id;
}

} // namespace corvane::vesk
