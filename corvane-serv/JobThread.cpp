/*
 * Runs the conversion worker. Execute restarts Work after each error, pausing longer each time.
 * Work counts the printer's waiting jobs into a wake-up count, then ProcessOneJob handles one job
 * per wake-up: it pairs the job with a stored meta-job through its first page's text and converts
 * it. ReleaseJob and PendingWakeUps share that count with the worker under Signal's lock. Stop
 * ends the waits through stopping_, the stop event and the builder's flag.
 */
#include "corvane-serv/JobThread.h"

#include "outside/pdf/Document.h"
#include "outside/pdf/Records.h"
#include "outside/vesk/VeskJobManager.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"
#include "platform/emf/PageText.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"
#include "shared/preferences/Preferences.h"

#include <stdexcept>

namespace corvane::serv {

namespace {

constexpr int64_t kMaxSemaphoreCount = 0x7FFFFFFF;
constexpr std::chrono::milliseconds kLongestRestartPause{60000};

// A property read as a decimal integer: leading digits, none giving 0.
long LeadingNumber(const std::u16string& text) {
    long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        // Once the value passes 100000000 further digits are ignored, so a long run of digits
        // cannot overflow; "12ab" gives 12 and "x" gives 0.
        value = value > 100000000 ? value : value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

com::ComPtr<vesk::IVeskJobManager> DefaultJobManager() {
    return com::MakeCom<vesk::VeskJobManager>(vesk::SpoolFolder::Default());
}

JobThread::JobThread() = default;

JobThread::~JobThread() {
    Join();
}

void JobThread::Configure(JobThreadSetup setup) {
    setup_ = std::move(setup);
}

bool JobThread::Stop(bool) {
    // The stopping flag is set before the event so that a worker woken by it sees the stop. The
    // builder's own flag lets a conversion in progress end early.
    stopping_ = true;
    SetStopEvent();
    stopFlag_.stop = true;
    return true;
}

void JobThread::ReleaseJob() {
    Signal([&] {
        // Releases that arrive at the cap are lost.
        if (semaphore_ < kMaxSemaphoreCount) ++semaphore_;
    });
}

int64_t JobThread::PendingWakeUps() {
    int64_t count = 0;
    Signal([&] { count = semaphore_; });
    return count;
}

int JobThread::Execute() {
    std::chrono::milliseconds pause = setup_.restartPause;
    for (;;) {
        bool handledJob = false;
        const int result = Work(handledJob);
        // A clean stop (0), or any result once stopping, ends the worker. Any other error counts
        // as a failure and leads to a restart.
        if (result == 0 || stopping_) return result;
        ++failures_;
        // A run that converted a job resets the pause, so only failures without progress grow it:
        // 2000, 4000, 8000, 16000, 32000, then 60000 ms for every later restart.
        if (handledJob) pause = setup_.restartPause;
        if (setup_.log)
            setup_.log(LogLevel::Warning, "The conversion worker starts again in " +
                                              std::to_string(pause.count()) + " ms");
        // A stop during the pause ends the worker with the error's result instead of restarting
        // it.
        if (WaitForStop(pause)) return result;
        pause = std::min(pause * 2, kLongestRestartPause);
    }
}

int JobThread::Work(bool& handledJob) {
    try {
        com::ComPtr<vesk::IVeskJobManager> jobs;
        try {
            // A source that throws is treated like one that gives no manager; both end this run as
            // an error.
            jobs = setup_.jobManager ? setup_.jobManager() : nullptr;
        } catch (...) {
        }
        if (!jobs) throw std::logic_error("Can\xE2\x80\x99t get Vesk JobManager interface");

        // Notifications that come while the waiting jobs are counted stay counted: the worst
        // that an extra release does is a wake-up that finds no job.
        Signal([&] { semaphore_ = 0; });
        int64_t waiting = 0;
        try {
            auto list = jobs->EnumJobs(platform::toUtf16(setup_.printerGuid));
            list->Reset();
            std::u16string id;
            while (list->Next(id) == com::S_OK && waiting < kMaxSemaphoreCount)
                ++waiting;
        } catch (const com::ComError&) {
            // When the engine cannot list the jobs, the worker relies on notifications alone.
            waiting = 0;
        }
        // The counted jobs are added rather than assigned, so releases that came during the count
        // are kept, up to the cap.
        Signal([&] { semaphore_ = std::min(semaphore_ + waiting, kMaxSemaphoreCount); });

        for (;;) {
            // The check runs under the thread's lock and takes one wake-up when there is one. The
            // wait gives true only for a stop.
            const bool stop = WaitForStopOr([&] {
                if (semaphore_ == 0) return false;
                --semaphore_;
                return true;
            });
            if (stop) return 0;
            // Each wake-up handles at most one job; a wake-up that finds no job does nothing.
            ProcessOneJob(*jobs);
            handledJob = true;
        }
    } catch (const std::exception& e) {
        if (setup_.log)
            setup_.log(LogLevel::Error,
                       std::string("The conversion worker ended on an error: ") + e.what());
    } catch (...) {
        if (setup_.log)
            setup_.log(LogLevel::Error, "The conversion worker ended on an unknown error");
    }
    // Drops a document left half-built by an exception in the conversion.
    document_.reset();
    return 1;
}

void JobThread::ProcessOneJob(vesk::IVeskJobManager& jobs) {
    // The list is taken afresh, so the job handled is the first one waiting now, not necessarily
    // the one that caused the wake-up.
    auto list = jobs.EnumJobs(platform::toUtf16(setup_.printerGuid));
    list->Reset();
    std::u16string id;
    if (list->Next(id) != com::S_OK) return;
    com::ComPtr<vesk::IVeskJobInfo> job = jobs.GetJob(id);
    if (!job)
        throw com::ComError(com::E_POINTER, "the print engine gave no job " + platform::toUtf8(id));
    // A stop after the job is fetched leaves it in place for the next start.
    if (stopping_) return;

    if (std::optional<MetaJob> metaJob = Pair(*job)) {
        // A pair that is done with goes even when a stop came meanwhile: kept, it would be
        // converted a second time after the restart.
        if (!ConvertPair(job, *metaJob)) return;
        setup_.store->Remove(metaJob->guid);
        // The meta-job is removed first. If deleting the print job then throws, the job stays with
        // no pair and is deleted as unpaired on a later pass.
        jobs.DeleteJob(job->GetJobProperty(u"ID"));
        return;
    }
    // Pair also returns none when a stop came while the page was read; such a job must not be
    // deleted as unpaired.
    if (stopping_) return;
    platform::outputDebugString(u"Print job " + id + u" carries no pending meta-job; deleted");
    jobs.DeleteJob(job->GetJobProperty(u"ID"));
}

std::optional<MetaJob> JobThread::Pair(vesk::IVeskJobInfo& job) {
    // A job with no pages, or whose page count does not start with digits, is treated as carrying
    // no meta-job.
    if (LeadingNumber(job.GetJobProperty(u"TotalPages")) == 0) return std::nullopt;
    const std::u16string text = emf::pageText(platform::toUtf8(job.GetPageFile(1)));
    if (stopping_) return std::nullopt;
    return setup_.store->FindInText(text);
}

bool JobThread::ConvertPair(com::ComPtr<vesk::IVeskJobInfo>& job, const MetaJob& metaJob) {
    if (stopping_) return false;
    // Kept in a member so that Work can drop it after an exception.
    document_ = std::make_unique<pdf::CPDFDocument>(1, 6, false);
    conv::CPDFConvertInfo info;
    {
        // Locked only when a lock is configured. The block releases it before the conversion, so
        // preferences are not held for its length.
        std::unique_lock<std::mutex> lock;
        if (setup_.preferencesLock) lock = std::unique_lock(*setup_.preferencesLock);
        Preferences& prefs = *setup_.preferences;
        const std::pair<std::string, int> storages[] = {
            {prefs.GetStdStampsPath(), pdf::pdfStorageStamps},
            {prefs.GetStdColorsPath(), pdf::pdfStorageColors},
            {prefs.GetStdFormsPath(), pdf::pdfStorageForms},
            {prefs.GetStdCommentsPath(), pdf::pdfStorageComments},
        };
        // Storages with no folder configured are not set on the document.
        for (const auto& [folder, kind] : storages)
            if (!folder.empty())
                document_->SetStorage(kind, platform::toUtf16(platform::nativePath(folder)));
        info.preview = prefs.GetPreview();
    }
    if (platform::debugOutputEnabled())
        platform::outputDebugString("Converting meta-job " + platform::toUtf8(metaJob.guid) +
                                    " to \"" + OutputPathOf(metaJob.xml) + "\"");
    const long result =
        setup_.convert(document_.get(), job, metaJob.xml.c_str(), &stopFlag_, &info);
    // Why the file could not be saved (its path names a folder, a device, a pipe ...), if so.
    const std::string reason = document_->LastError();
    document_.reset();
    if (com::Failed(result) && setup_.log)
        setup_.log(LogLevel::Error, "The conversion of meta-job " + platform::toUtf8(metaJob.guid) +
                                        " to \"" + OutputPathOf(metaJob.xml) + "\" failed" +
                                        (reason.empty() ? std::string() : ": " + reason));
    // S_FALSE: a stop request ended the conversion before its file was saved.
    return result == com::S_OK || (com::Failed(result) && !stopping_);
}

} // namespace corvane::serv
