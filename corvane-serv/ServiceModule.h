#pragma once
// The process of the conversion service: the command-line switches (registration), and the run
// either as the service (life-cycle reports, SIGTERM as the stop control, the stop sequence) or as
// a plain local server that ends some time after its last client.
//
// What the process hosts (the job manager and the classes it serves) comes in as a ServiceHost,
// so this module knows nothing of them.

#include "platform/com/HResult.h"
#include "platform/paths/FileLock.h"
#include "platform/service/EventLog.h"
#include "platform/service/ServiceManager.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {
class ApplicationPaths;
}

namespace corvane::com {
class LocalServer;
}

namespace corvane::serv {

// The service's built-in name, used when the interface texts give none.
inline constexpr const char* kBuiltInServiceName = "corvane-serv";
inline constexpr const char* kServiceCaptionPath = "MainSettings\\Service\\Caption";

// One process at a time runs the job manager over an installation's data: it holds this file's
// lock in the data folder from before the job manager starts until it has stopped. A process that
// finds it held waits this long for the other to stop, then ends.
inline constexpr const char* kInstanceLockFile = "corvane-serv.lock";
inline constexpr std::chrono::seconds kInstanceWait{15};

// How long a starting process waits for bus names that another connection still holds: those of
// a server that has just ended go once the bus has seen it go.
inline constexpr std::chrono::seconds kNameWait{5};

// The run of a plain local server: it ends this long after its last client, then pauses.
inline constexpr std::chrono::milliseconds kDelayedShutdown{5000};
inline constexpr std::chrono::milliseconds kShutdownPause{1000};

enum class Switch { None, RegServer, UnregServer, Help };

// The first recognised switch: "RegServer" or "Service" (both register), "UnregServer", or
// "help", "h", "?" (the usage), each after "-" or "/", in any letter case; "--help" too. Other
// arguments are skipped.
Switch ParseSwitch(const std::vector<std::string>& arguments);

// What the program does and how it is called, as "--help" prints it.
const char* UsageText();

// The interface text "MainSettings\Service\Caption" (through the preferences' localisation
// archive); kBuiltInServiceName when the texts cannot be read or the text is empty.
std::string ServiceNameFromInterfaceTexts(const ApplicationPaths& paths);

// The process exit status for a result: 0 for success; for a failure the HRESULT's low byte, or
// 1 when that byte is 0, so that no failure exits with 0.
int ExitStatusFor(com::HRESULT hr);

// What the process hosts.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    // Starts the job manager (the order at service start). Throws on failure.
    virtual void Start() = 0;
    // Clears ServiceReady, stops the job manager, waits for it and destroys its objects.
    virtual void Stop() = 0;
    // Registers the class objects of the served classes with the server.
    virtual void RegisterClassObjects(com::LocalServer& server) = 0;
};

// Makes the host; the event log is where its components report.
using HostFactory = std::function<std::unique_ptr<ServiceHost>(const service::EventLog& log)>;

class ServiceModule {
public:
    // `executable` is the program's own absolute path (written into the registrations).
    ServiceModule(std::filesystem::path executable, std::string serviceName = kBuiltInServiceName);

    // The whole process after start: a registration switch registers or unregisters and ends;
    // otherwise the host is made and run as the service or as a local server.
    com::HRESULT Main(const std::vector<std::string>& arguments, const ApplicationPaths& paths,
                      const HostFactory& makeHost);

    // "RegServer"/"Service": replaces an installed service of that name, registers the AppID
    // with LocalService, installs the service, registers the classes and the type library, and
    // writes the D-Bus activation files.
    com::HRESULT RegisterServer();
    // "UnregServer": removes the classes, the type library, the service, the LocalService value
    // and the activation files.
    com::HRESULT UnregisterServer();

    // Runs the host: as the service when LocalService is registered, else as a local server.
    // The host runs only while this process holds the lock kInstanceLockFile in `dataFolder`.
    com::HRESULT Run(const HostFactory& makeHost, const std::string& dataFolder);

    const std::string& ServiceName() const { return serviceName_; }
    void SetServiceName(std::string name) { serviceName_ = std::move(name); }
    const service::EventLog& Log() const { return log_; }

private:
    com::HRESULT ServiceMain(ServiceHost& host);
    com::HRESULT RunLocalServer(ServiceHost& host);
    void Handler(uint32_t control);
    void StopSequence();
    // Stops the job manager and lets another process have the installation.
    void StopHost(ServiceHost& host);
    // Takes the lock and notes this process in it; says so when a predecessor left its note.
    bool TakeInstanceLock(const std::string& dataFolder);
    void ReleaseInstanceLock();
    void ReportNameTakeOver(const com::LocalServer& server);
    // Stops the running server's loop, or keeps it from starting.
    void EndServerLoop();
    bool Install();
    bool Uninstall();
    // An installation message (a message box captioned with the service name on the platform).
    void Message(const std::string& text) const;

    std::filesystem::path executable_;
    std::string serviceName_;
    service::EventLog log_;
    service::ServiceManager manager_;

    std::unique_ptr<platform::FileLock> instanceLock_;
    ServiceHost* host_ = nullptr;
    std::mutex serverLock_;
    com::LocalServer* server_ = nullptr; // while the loop may run; guarded by serverLock_
    bool loopEnded_ = false;             // guarded by serverLock_
    std::atomic<bool> stopping_{false};
};

} // namespace corvane::serv
