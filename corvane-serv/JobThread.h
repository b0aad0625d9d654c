#pragma once
// The worker: woken once per print job the engine reports (and once per job already waiting when
// it starts), it takes the first waiting job of the product's printer, finds the meta-job whose
// GUID is printed on the job's first page, has the builder convert the pair, and removes both.
// Conversions never overlap: there is one worker and one document at a time.
//
// A body that ends on an error is reported and started again after a pause (doubling up to a
// minute while it keeps failing), so the service never silently stops converting.

#include "corvane-conv/PDFConvert.h"
#include "corvane-serv/MetaJobStore.h"
#include "corvane-serv/ServiceLog.h"
#include "corvane-serv/Thread.h"
#include "outside/vesk/VeskInterfaces.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pdf {
class CPDFDocument;
}

namespace corvane {
class Preferences;
}

namespace corvane::serv {

// Obtains the print engine's job manager; throws or returns none when it is unavailable.
using JobManagerSource = std::function<com::ComPtr<vesk::IVeskJobManager>()>;
// The builder's entry, CPDFConvert::Convert unless a test puts something around it.
using ConvertEntry =
    std::function<long(pdf::CPDFDocument*, com::ComPtr<vesk::IVeskJobInfo>&, const char16_t*,
                       const conv::IStopThread*, const conv::CPDFConvertInfo*)>;

// The job manager over the spool folder that VESK_SPOOL_DIR names.
com::ComPtr<vesk::IVeskJobManager> DefaultJobManager();

struct JobThreadSetup {
    MetaJobStore* store = nullptr;
    Preferences* preferences = nullptr;
    // Held while the preferences are read; the preferences manager changes them under it.
    std::mutex* preferencesLock = nullptr;
    std::string printerGuid;
    uint32_t waitTime = 0; // milliseconds the host waits at stop
    JobManagerSource jobManager = DefaultJobManager;
    ConvertEntry convert = &conv::CPDFConvert::Convert;
    ServiceLog log = LogToStandardError;
    std::chrono::milliseconds restartPause{2000};
};

class JobThread : public Thread {
public:
    JobThread();
    ~JobThread() override;

    void Configure(JobThreadSetup setup);
    uint32_t WaitTime() const { return setup_.waitTime; }

    // Sets the stopping flag, the stop event and the builder's stop flag; never waits.
    bool Stop(bool wait) override;
    // One more job to look at (the semaphore's release).
    void ReleaseJob();
    // Wake-ups not yet taken by the worker (the semaphore's count).
    int64_t PendingWakeUps();
    // How many times the body has ended on an error.
    int Failures() const { return failures_; }

protected:
    int Execute() override;

private:
    // One run of the body: 0 when stopped, 1 when an error ended it.
    int Work(bool& handledJob);
    void ProcessOneJob(vesk::IVeskJobManager& jobs);
    std::optional<MetaJob> Pair(vesk::IVeskJobInfo& job);
    // True when the pair is done with: converted, or failed while no stop was asked for.
    bool ConvertPair(com::ComPtr<vesk::IVeskJobInfo>& job, const MetaJob& metaJob);

    conv::IStopThread stopFlag_;
    int64_t semaphore_ = 0; // guarded by the thread's lock
    std::unique_ptr<pdf::CPDFDocument> document_;
    JobThreadSetup setup_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> failures_{0};
};

} // namespace corvane::serv
