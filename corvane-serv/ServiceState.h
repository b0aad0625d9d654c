#pragma once
// The conversion service's process-wide state, owned by the service host: the preferences, the
// pending meta-jobs, the profiles, the worker, whether the service is ready and whether print-job
// notifications are suppressed. Start and Stop bring them up and down in a fixed order; the
// service's classes (VeskNotify, CorvaneDocManager, PreferencesManager) act on this state.

#include "corvane-serv/JobThread.h"
#include "corvane-serv/MetaJobStore.h"
#include "corvane-serv/ServiceLog.h"
#include "platform/com/HResult.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/preferences/Preferences.h"
#include "shared/profile/ProfileStore.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace corvane::serv {

struct ServiceOptions {
    ApplicationPaths paths = ApplicationPaths::Instance();
    JobManagerSource jobManager = DefaultJobManager;
    ConvertEntry convert = &conv::CPDFConvert::Convert;
    ServiceLog log = LogToStandardError;
    std::chrono::milliseconds restartPause{2000};
};

class ServiceState {
public:
    explicit ServiceState(ServiceOptions options = {});
    // Stops the service when it still runs.
    ~ServiceState();
    ServiceState(const ServiceState&) = delete;
    ServiceState& operator=(const ServiceState&) = delete;

    // Creates the preferences, reads DataBase\Cache, loads the pending meta-jobs from
    // DataBase\Path (and removes what a killed predecessor left half written beside the store
    // file and the pending meta-jobs' PDFs), loads the profiles from Profiles\Path, creates,
    // configures and runs the worker, and sets the service ready. Throws (leaving the service
    // stopped) when the preferences cannot be read or the worker cannot be started.
    void Start();
    // Clears ready, stops the worker without waiting, writes the pending meta-jobs, waits for the
    // worker at most WaitTime\Value ms, then destroys the worker, the store and the preferences
    // (which writes preferences.dat). A worker still converting after that time is waited for
    // further, with a message: its objects must not go while it uses them.
    void Stop();

    bool Ready() const { return ready_; }
    // Runs `call` while the service is ready, and keeps Stop from clearing ready (and from
    // destroying what `call` uses) until it returns; E_FAIL without running it otherwise.
    template <class Call> com::HRESULT WhileReady(Call&& call) {
        std::shared_lock lock(callLock_);
        if (!ready_) return com::E_FAIL;
        return std::forward<Call>(call)();
    }
    bool NotificationsSuppressed() const { return suppressed_; }

    // The objects while the service runs; none before Start and after Stop.
    Preferences* GetPreferences() const { return preferences_.get(); }
    MetaJobStore* Store() const { return store_.get(); }
    JobThread* Worker() const { return worker_.get(); }
    ProfileStore& Profiles() { return profiles_; }
    const ApplicationPaths& Paths() const { return options_.paths; }
    // Held while the preferences or the profiles are read or changed.
    std::mutex& SettingsLock() { return settingsLock_; }
    const ServiceLog& Log() const { return options_.log; }

private:
    void RemoveHalfWrittenFiles();
    void TearDown();

    ServiceOptions options_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<MetaJobStore> store_;
    ProfileStore profiles_;
    std::unique_ptr<JobThread> worker_;
    std::mutex settingsLock_;
    std::shared_mutex callLock_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> suppressed_{false};
};

} // namespace corvane::serv
