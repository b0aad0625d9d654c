/*
 * Decides from the command line whether the process registers itself, unregisters itself, prints
 * help or serves its classes, and then carries that out. Registration fills the registry, the
 * service manager and the activation files; unregistration removes all three and keeps going past
 * failures. Serving first reads the registration, then takes the lock on the data folder, then
 * starts the host. It then runs the bus server either as the service, with a control handler and
 * status reports, or as a local server that ends when idle. Stopping is shared between threads:
 * stopping_ lets the stop sequence run once, and serverLock_ guards server_ and loopEnded_.
 */
#include "corvane-serv/ServiceModule.h"

#include "corvane-serv/InstallationEnvironment.h"
#include "corvane-serv/RunningServer.h"
#include "corvane-serv/ServerRegistration.h"
#include "platform/com/ComError.h"
#include "platform/com/LocalServer.h"
#include "platform/com/ServiceFiles.h"
#include "platform/paths/FileLock.h"
#include "platform/paths/Paths.h"
#include "platform/service/ControlHandler.h"
#include "platform/service/ServiceStatus.h"
#include "platform/service/SystemdUnit.h"
#include "shared/data/ApplicationPaths.h"
#include "shared/data/InterfaceTexts.h"
#include "shared/preferences/Preferences.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <thread>
#include <unistd.h>

namespace corvane::serv {
namespace {

using service::EVENTLOG_ERROR_TYPE;
using service::EVENTLOG_INFORMATION_TYPE;
using service::EVENTLOG_WARNING_TYPE;

// How long uninstalling waits for a running server to stop: its stop sequence waits for the
// worker up to WaitTime (30000 ms as installed).
constexpr std::chrono::milliseconds kStopLimit{60000};

std::string lowerAscii(std::string text) {
    // Only ASCII letters change; other bytes, including those above 127, pass through unchanged.
    // For example 'R' (82) becomes 'r' (114).
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

std::vector<com::CLSID> servedClsids() {
    std::vector<com::CLSID> clsids;
    for (const auto& c : kServedClasses)
        clsids.push_back(c.clsid);
    return clsids;
}

com::HRESULT resultOf(const std::exception& e) {
    // A ComError keeps its own HRESULT; any other exception becomes E_FAIL.
    if (const auto* com = dynamic_cast<const com::ComError*>(&e)) return com->Error();
    return com::E_FAIL;
}

} // namespace

Switch ParseSwitch(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        // Plain words and a lone "-" or "/" are skipped, and so are unknown switches. {"-x",
        // "/REGSERVER", "--help"} therefore gives RegServer.
        if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) continue;
        const auto word = lowerAscii(argument.substr(1));
        if (word == "unregserver") return Switch::UnregServer;
        if (word == "regserver" || word == "service") return Switch::RegServer;
        // "--help" arrives here as "-help" once the first character is dropped.
        if (word == "help" || word == "-help" || word == "h" || word == "?") return Switch::Help;
    }
    return Switch::None;
}

const char* UsageText() {
    return R"(Usage: corvane-serv [-RegServer | -Service | -UnregServer | --help]

The conversion service: it pairs each meta-job that a document's converter hands in
with the print job of the product's virtual printer that carries its marker, and
turns the pair into the PDF file the meta-job names.

  -RegServer, -Service  register the classes over D-Bus and install the service (a
                        systemd user unit, started on demand); replaces an installed one
  -UnregServer          remove the registrations, the service and its activation files
  --help                show this text

Switches begin with "-" or "/" in any letter case; the first one recognised decides.
Without a switch the program serves its classes: as the service when it was registered
with -RegServer, otherwise as a local server that ends 5 seconds after its last client.
D-Bus starts it on demand; SIGTERM stops it. Messages go to the journal (and to standard
error when not running as the service).

Environment:
  CORVANE_COMMON_APPDATA  folder holding the data folder
                          (default: $XDG_DATA_HOME, else ~/.local/share)
  CORVANE_REGISTRY_DIR    folder of the registration files
                          (default: corvane/registry in $XDG_CONFIG_HOME, else ~/.config)
  VESK_SPOOL_DIR          the virtual printer's spool folder
  CORVANE_DEBUG_OUTPUT=1  diagnostics on standard error
)";
}

std::string ServiceNameFromInterfaceTexts(const ApplicationPaths& paths) {
    std::string name;
    try {
        const Preferences preferences(paths);
        name = InterfaceTexts(preferences.GetLocalizationPath()).Lookup(kServiceCaptionPath);
    } catch (const std::exception&) {
        // Unreadable preferences: no texts, so the built-in name.
    }
    // An empty lookup falls back to the built-in name, just as an exception does.
    return name.empty() ? kBuiltInServiceName : name;
}

int ExitStatusFor(com::HRESULT hr) {
    if (com::Succeeded(hr)) return 0;
    // An exit status keeps only 8 bits, so the low byte is used. E_FAIL (0x80004005) gives 5 and
    // 0x80070002 gives 2. A failure whose low byte is 0 gives 1, so it never reads as success.
    const int low = static_cast<int>(static_cast<uint32_t>(hr) & 0xFF);
    return low ? low : 1;
}

ServiceModule::ServiceModule(std::filesystem::path executable, std::string serviceName)
    : executable_(std::move(executable)), serviceName_(std::move(serviceName)),
      log_(serviceName_, true) {}

com::HRESULT ServiceModule::Main(const std::vector<std::string>& arguments,
                                 const ApplicationPaths& paths, const HostFactory& makeHost) {
    switch (ParseSwitch(arguments)) {
    case Switch::RegServer:
        // Registering and unregistering both take the name from the interface texts, so they act
        // on the service under the same name. Serving keeps the name the constructor received.
        serviceName_ = ServiceNameFromInterfaceTexts(paths);
        return RegisterServer();
    case Switch::UnregServer:
        serviceName_ = ServiceNameFromInterfaceTexts(paths);
        return UnregisterServer();
    case Switch::Help:
        std::fputs(UsageText(), stdout);
        return com::S_OK;
    case Switch::None:
        break;
    }
    // The data folder is passed in native form. An empty one is allowed and skips the instance
    // lock.
    return Run(makeHost, platform::nativePath(paths.DataFolder()));
}

void ServiceModule::Message(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", serviceName_.c_str(), text.c_str());
}

bool ServiceModule::Uninstall() {
    if (!manager_.IsOpen()) {
        Message("Could not open Service Manager");
        return false;
    }
    // No installed service means there is nothing to remove.
    if (!manager_.Exists(serviceName_)) return true;
    const auto stopped = manager_.Stop(serviceName_);
    // The running server is waited for only when the stop call succeeded or the service was not
    // active. A server still present after kStopLimit ends the uninstall without deleting the
    // service.
    if ((stopped != service::ERROR_SUCCESS && stopped != service::ERROR_SERVICE_NOT_ACTIVE) ||
        StopRunningServer(kAppId, kStopLimit) == RunningServerStop::StillRunning) {
        Message("Could not stop service");
        return false;
    }
    if (manager_.Delete(serviceName_) != service::ERROR_SUCCESS) {
        Message("Could not delete service");
        return false;
    }
    return true;
}

bool ServiceModule::Install() {
    if (!manager_.IsOpen()) {
        Message("Could not open Service Manager");
        return false;
    }
    // An existing service is left as it is, with its configuration unchanged. RegisterServer
    // uninstalls first, so a fresh one is created there.
    if (manager_.Exists(serviceName_)) return true;
    service::ServiceConfig config;
    config.name = config.displayName = serviceName_;
    config.executable = executable_;
    config.environment = InstallationEnvironment();
    if (manager_.Create(config) != service::ERROR_SUCCESS) {
        Message("Could not start service");
        return false;
    }
    return true;
}

com::HRESULT ServiceModule::RegisterServer() {
    // Steps run in order and stop at the first failure, without undoing earlier ones. The old
    // service is removed first, so the new configuration is the one installed.
    if (!Uninstall()) return com::E_FAIL;
    if (const auto hr = RegisterAppId(serviceName_); com::Failed(hr)) return hr;
    if (!Install()) return com::E_FAIL;
    if (const auto hr = RegisterClasses(executable_); com::Failed(hr)) return hr;
    try {
        com::WriteActivationFiles(kAppId, servedClsids(), executable_, {},
                                  service::unitNameFor(serviceName_), InstallationEnvironment());
    } catch (const std::exception& e) {
        Message(e.what());
        return com::E_FAIL;
    }
    return com::S_OK;
}

com::HRESULT ServiceModule::UnregisterServer() {
    // Every step runs whatever happened before it. result keeps the first failure in this order:
    // classes, AppID, activation files, and then a failed service removal as E_FAIL.
    com::HRESULT result = UnregisterClasses();
    const bool uninstalled = Uninstall();
    // UnregisterAppId always runs, but its result only replaces a success.
    if (const auto hr = UnregisterAppId(); com::Succeeded(result)) result = hr;
    try {
        com::RemoveActivationFiles(kAppId, servedClsids());
    } catch (const std::exception& e) {
        Message(e.what());
        if (com::Succeeded(result)) result = com::E_FAIL;
    }
    if (!uninstalled && com::Succeeded(result)) result = com::E_FAIL;
    return result;
}

bool ServiceModule::TakeInstanceLock(const std::string& dataFolder) {
    // Without a data folder there is no store to share; the job manager says what is missing.
    if (dataFolder.empty()) return true;
    const std::string path = (std::filesystem::path(dataFolder) / kInstanceLockFile).string();
    std::string error;
    // The first try does not wait (0 ms).
    instanceLock_ = platform::FileLock::Acquire(path, std::chrono::milliseconds(0), error);
    // errno tells a lock held by another process (EWOULDBLOCK) apart from any other failure. Any
    // other failure ends at once, with the error text in the log.
    if (!instanceLock_ && errno == EWOULDBLOCK) {
        log_.Report(EVENTLOG_INFORMATION_TYPE, "Another corvane-serv process serves this "
                                               "installation; waiting for it to stop");
        instanceLock_ = platform::FileLock::Acquire(path, kInstanceWait, error);
        if (!instanceLock_ && errno == EWOULDBLOCK) {
            log_.Report(
                EVENTLOG_ERROR_TYPE,
                "Another corvane-serv process still serves this installation; this one ends");
            return false;
        }
    }
    if (!instanceLock_) {
        log_.Report(EVENTLOG_ERROR_TYPE, "The installation cannot be locked: " + error);
        return false;
    }
    // The holder's process ID stays in the file until it lets go in order; finding one means the
    // process before this one was killed or crashed.
    const std::string previous = instanceLock_->Note();
    if (!previous.empty() && previous != std::to_string(::getpid()))
        log_.Report(EVENTLOG_WARNING_TYPE,
                    "The previous corvane-serv process (process " + previous +
                        ") ended without stopping; this one takes over its pending meta-jobs "
                        "and print jobs");
    // The note is this process's ID as decimal text. ReleaseInstanceLock clears it before letting
    // go, so only a holder that never released the lock leaves an ID behind.
    instanceLock_->SetNote(std::to_string(::getpid()));
    return true;
}

void ServiceModule::ReportNameTakeOver(const com::LocalServer& server) {
    if (server.WaitedForNames())
        log_.Report(EVENTLOG_WARNING_TYPE, "The bus names were still held when this process "
                                           "started (a server that had just ended); they are "
                                           "served by this one now");
}

void ServiceModule::ReleaseInstanceLock() {
    // Clearing the note marks an orderly end. A second call finds no lock and does nothing, so
    // Run's call after StopHost has already released it is harmless.
    if (instanceLock_) instanceLock_->SetNote("");
    instanceLock_.reset();
}

void ServiceModule::StopHost(ServiceHost& host) {
    try {
        // The lock is released whether Stop returns or throws, and an exception is passed on.
        host.Stop();
    } catch (...) {
        ReleaseInstanceLock();
        throw;
    }
    ReleaseInstanceLock();
}

com::HRESULT ServiceModule::Run(const HostFactory& makeHost, const std::string& dataFolder) {
    // The registration is read before the job manager starts, so a process that is to end on an
    // unreadable registration never starts converting.
    bool runAsService = false;
    if (const auto hr = ReadRunAsService(runAsService); com::Failed(hr)) {
        log_.Report(
            EVENTLOG_ERROR_TYPE,
            "The server's registration (AppID) cannot be read; register it with -RegServer");
        return hr;
    }
    // Messages are copied to the console only when not running as the service.
    log_.SetConsole(!runAsService);
    // Before the job manager reads anything: two over one store would overwrite each other's.
    if (!TakeInstanceLock(dataFolder)) return com::E_FAIL;
    std::unique_ptr<ServiceHost> host;
    try {
        host = makeHost(log_);
        host->Start();
    } catch (const std::exception& e) {
        log_.Report(EVENTLOG_ERROR_TYPE,
                    std::string("The job manager could not start: ") + e.what());
        // A host that fails to start gives up the lock, so another process can take the store.
        ReleaseInstanceLock();
        return com::E_FAIL;
    }
    // host_ lets StopSequence, which may run on the handler's thread, reach the host. It is
    // cleared once serving has returned.
    host_ = host.get();
    const auto hr = runAsService ? ServiceMain(*host) : RunLocalServer(*host);
    host_ = nullptr;
    ReleaseInstanceLock();
    return hr;
}

com::HRESULT ServiceModule::ServiceMain(ServiceHost& host) {
    std::unique_ptr<service::ControlHandlerThread> handler;
    try {
        // The handler runs on its own thread and calls Handler for each control. Without it the
        // service cannot be told to stop, so the host is stopped and serving ends.
        handler = std::make_unique<service::ControlHandlerThread>(
            [this](uint32_t control) { Handler(control); });
    } catch (const std::exception&) {
        log_.Report(EVENTLOG_INFORMATION_TYPE, "Handler not installed");
        StopHost(host);
        return com::E_FAIL;
    }
    service::reportServiceStatus(service::SERVICE_START_PENDING);
    std::unique_ptr<com::LocalServer> server;
    com::HRESULT result = com::S_OK;
    try {
        server = std::make_unique<com::LocalServer>(kAppId);
        host.RegisterClassObjects(*server);
        server->Start(kNameWait);
        ReportNameTakeOver(*server);
    } catch (const std::exception& e) {
        log_.Report(EVENTLOG_ERROR_TYPE, std::string("The classes cannot be served: ") + e.what());
        result = resultOf(e);
        // The stop sequence stops the host and marks the loop as ended. Resetting server makes the
        // running part below be skipped.
        StopSequence();
        server.reset();
    }
    if (server) {
        log_.Report(EVENTLOG_INFORMATION_TYPE, "Service started");
        service::reportServiceStatus(service::SERVICE_RUNNING);
        bool run = false;
        {
            std::lock_guard lock(serverLock_);
            // A stop that arrived during start-up has already set loopEnded_ while server_ was
            // null. Because the check and the assignment share one lock, a stop either makes this
            // skip Run or reaches this server through EndServerLoop.
            run = !loopEnded_;
            if (run) server_ = server.get();
        }
        try {
            if (run) server->Run();
        } catch (const std::exception& e) {
            // The bus went away: nobody can call any more, so the service stops as if told to.
            log_.Report(EVENTLOG_ERROR_TYPE,
                        std::string("The classes cannot be served: ") + e.what());
            result = resultOf(e);
        }
        {
            std::lock_guard lock(serverLock_);
            // Cleared before the server object goes away, so a later stop no longer calls into it.
            server_ = nullptr;
        }
        // Does nothing if the handler's stop has already run, because stopping_ is then set.
        StopSequence();
        try {
            server->Revoke();
        } catch (const std::exception&) {
            // Names on a bus that is gone are given up already.
        }
    }
    // The stop sequence runs on the handler's thread; it has ended the loop as its last step.
    handler.reset();
    service::reportServiceStatus(service::SERVICE_STOPPED);
    log_.Report(EVENTLOG_INFORMATION_TYPE, "Service stopped");
    return result;
}

void ServiceModule::Handler(uint32_t control) {
    switch (control) {
    case service::SERVICE_CONTROL_STOP:
        StopSequence();
        break;
    case service::SERVICE_CONTROL_PAUSE:
    case service::SERVICE_CONTROL_CONTINUE:
    case service::SERVICE_CONTROL_INTERROGATE:
    case service::SERVICE_CONTROL_SHUTDOWN:
        // Pause, continue, interrogate and shutdown are accepted and do nothing.
        break;
    default:
        log_.Report(EVENTLOG_INFORMATION_TYPE, "Bad service request");
    }
}

void ServiceModule::StopSequence() {
    // exchange makes the first caller, on any thread, the only one that runs the sequence.
    if (stopping_.exchange(true)) return;
    try {
        // A host failure is logged and not passed on, so the status report and the end of the loop
        // still happen.
        StopHost(*host_);
    } catch (const std::exception& e) {
        log_.Report(EVENTLOG_ERROR_TYPE,
                    std::string("The job manager did not stop cleanly: ") + e.what());
    }
    service::reportServiceStatus(service::SERVICE_STOP_PENDING);
    EndServerLoop();
}

void ServiceModule::EndServerLoop() {
    std::lock_guard lock(serverLock_);
    loopEnded_ = true;
    // This stops a loop that is already running. A loop not yet entered sees loopEnded_ and is
    // skipped.
    if (server_) server_->Stop();
}

com::HRESULT ServiceModule::RunLocalServer(ServiceHost& host) {
    // SIGTERM ends a local server too, through the same stop as its idle end, so that nothing
    // the host keeps in memory (the preferences) is lost.
    std::unique_ptr<service::ControlHandlerThread> handler;
    try {
        handler = std::make_unique<service::ControlHandlerThread>([this](uint32_t control) {
            // Here a stop only ends the loop; the host is stopped on this thread once the loop has
            // returned.
            if (control == service::SERVICE_CONTROL_STOP) EndServerLoop();
        });
    } catch (const std::exception&) {
        // Without it SIGTERM stays blocked; the server still ends after its last client.
    }
    com::HRESULT result = com::S_OK;
    try {
        com::LocalServer server(kAppId);
        host.RegisterClassObjects(server);
        server.Start(kNameWait);
        ReportNameTakeOver(server);
        bool run = false;
        {
            std::lock_guard lock(serverLock_);
            run = !loopEnded_;
            if (run) server_ = &server;
        }
        // Run returns kDelayedShutdown after the last client leaves, or earlier when EndServerLoop
        // stops it.
        if (run) server.Run(kDelayedShutdown);
        {
            std::lock_guard lock(serverLock_);
            server_ = nullptr;
        }
        // The job manager stops before the names are given up: a call that arrives meanwhile
        // fails (not ready) instead of starting a second server beside a worker still running.
        StopHost(host);
        server.Revoke();
    } catch (const std::exception& e) {
        log_.Report(EVENTLOG_ERROR_TYPE, std::string("The classes cannot be served: ") + e.what());
        // The host is stopped on failure as well, which also releases the instance lock.
        StopHost(host);
        result = resultOf(e);
    }
    handler.reset();
    std::this_thread::sleep_for(kShutdownPause);
    return result;
}

} // namespace corvane::serv
