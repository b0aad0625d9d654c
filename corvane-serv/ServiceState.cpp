/*
 * Start and Stop bring the preferences, the meta-job store, the profiles and the worker up and
 * down in a fixed order, and ready_ is true only between the two. A Start that fails tears down
 * what it built and rethrows. ready_ is changed only under the exclusive callLock_, which
 * WhileReady holds shared, so no call runs while the state is half built or half destroyed.
 */
#include "corvane-serv/ServiceState.h"

#include "platform/paths/Paths.h"
#include "platform/paths/ReplaceFile.h"

namespace corvane::serv {

ServiceState::ServiceState(ServiceOptions options) : options_(std::move(options)) {}

ServiceState::~ServiceState() {
    Stop();
}

void ServiceState::Start() {
    // A second Start while the service runs does nothing.
    if (preferences_) return;
    try {
        // The lock is held for the whole start-up, so anything that takes settingsLock_ (the
        // worker is given it as preferencesLock) waits until the preferences and profiles are
        // loaded.
        std::lock_guard lock(settingsLock_);
        preferences_ = std::make_unique<Preferences>(options_.paths);
        suppressed_ = preferences_->GetDataBaseCache();
        store_ = std::make_unique<MetaJobStore>(options_.log);
        store_->Load(preferences_->GetDataBasePath());
        // This runs after the store is loaded, so the pending jobs' PDFs are known, and before the
        // worker runs, so it cannot remove a staging file the worker is writing.
        RemoveHalfWrittenFiles();
        profiles_.Load(preferences_->GetProfilesPath());
        worker_ = std::make_unique<JobThread>();
        JobThreadSetup setup;
        setup.store = store_.get();
        setup.preferences = preferences_.get();
        setup.preferencesLock = &settingsLock_;
        setup.printerGuid = preferences_->GetPrinterGuid();
        setup.waitTime = preferences_->GetWaitTime();
        setup.jobManager = options_.jobManager;
        setup.convert = options_.convert;
        setup.log = options_.log;
        setup.restartPause = options_.restartPause;
        worker_->Configure(std::move(setup));
        worker_->Run();
    } catch (...) {
        // The try block's lock_guard is already released here; TearDown takes settingsLock_
        // itself.
        TearDown();
        throw;
    }
    std::unique_lock lock(callLock_);
    ready_ = true;
}

void ServiceState::Stop() {
    {
        // Calls already past their ready check finish first.
        std::unique_lock lock(callLock_);
        ready_ = false;
    }
    // A Stop before Start, or a second Stop, ends here after clearing ready.
    if (!preferences_) return;
    if (worker_) worker_->Stop(false);
    if (store_) store_->Save(preferences_->GetDataBasePath());
    if (worker_) {
        // With WaitTime 5000 the worker gets 5 s, after which Join waits without limit.
        const auto wait = std::chrono::milliseconds(worker_->WaitTime());
        if (!worker_->WaitForEnd(wait)) {
            if (options_.log)
                options_.log(LogLevel::Warning,
                             "The conversion in progress has not stopped within " +
                                 std::to_string(wait.count()) + " ms; waiting for it to end");
            worker_->Join();
        }
    }
    TearDown();
}

void ServiceState::RemoveHalfWrittenFiles() {
    // A process killed while it wrote left its staging file beside the store file, or beside the
    // PDF of the pair it was saving, which is still pending and converted again.
    std::vector<std::string> targets{platform::nativePath(preferences_->GetDataBasePath())};
    for (const MetaJob& job : store_->Snapshot())
        if (const std::string output = OutputPathOf(job.xml); !output.empty())
            targets.push_back(platform::nativePath(output));
    for (const std::string& path : platform::RemoveAbandonedStagingFiles(targets))
        if (options_.log)
            options_.log(LogLevel::Warning,
                         "Removed " + path + ", left half written by a process that ended");
}

void ServiceState::TearDown() {
    ready_ = false;
    // The Thread destructor joins, so resetting worker_ waits for its thread before the store and
    // preferences it uses are destroyed.
    if (worker_) {
        worker_->Stop(false);
        worker_.reset();
    }
    store_.reset();
    std::lock_guard lock(settingsLock_);
    preferences_.reset();
}

} // namespace corvane::serv
